#include "device/StickReadings.h"

#include "link/SerialOps.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace qv::StickReadings {

namespace {

constexpr double Pi = 3.141592653589793;

// Neutral: both axes within 14 counts of their anchor.
constexpr int NeutralSpread = 15;
// Angle: X within 49 counts of its anchor; Y pushed well forward (ForwardMinimumY) and within
// 49 of its anchor.
constexpr int AngleSpreadX = 50;
constexpr int AngleSpreadY = 49;

// An answer the stick can give: its converter reads 0..MaxReading. Anything else (a negative
// number, 70000, NoAnswer) is a garbled or foreign answer, never a position.
bool answered(int reading)
{
    return reading >= 0 && reading <= MaxReading;
}

} // namespace

void AxisTally::accept(int reading)
{
    ++count;
    sum += reading;
    last = reading;
}

bool Sampler::judgeX(int pass, int reading)
{
    const int spread = m_run == Run::Neutral ? NeutralSpread : AngleSpreadX;
    const bool accepted = answered(reading) && (pass == 0 || std::abs(reading - m_x.last) < spread);
    if (accepted)
        m_x.accept(reading);
    return accepted;
}

bool Sampler::judgeY(int pass, int reading)
{
    bool accepted = false;
    if (m_run == Run::Neutral)
        accepted = answered(reading) && (pass == 0 || std::abs(reading - m_y.last) < NeutralSpread);
    else
        accepted = reading >= ForwardMinimumY && answered(reading)
                   && (pass == 0 || std::abs(reading - m_y.last) <= AngleSpreadY);
    if (accepted)
        m_y.accept(reading);
    return accepted;
}

bool Sampler::enough() const
{
    return m_x.count >= MinAccepted && m_y.count >= MinAccepted;
}

bool Sampler::canStillSucceed(int passesDone) const
{
    const int left = Passes - passesDone;
    return m_x.count + left >= MinAccepted && m_y.count + left >= MinAccepted;
}

int neutralOffset(const AxisTally &tally)
{
    const double mean = double(tally.sum) / double(tally.count);
    return int(std::ceil((Centre - mean + MaxOffset) / 2.0));
}

bool offsetInRange(int offset)
{
    return offset >= 0 && offset <= MaxOffset;
}

int ceilingMean(const AxisTally &tally)
{
    return int(std::ceil(double(tally.sum) / double(tally.count)));
}

int forwardAngle(int xm, int ym)
{
    const double q = xm == Centre ? std::numeric_limits<double>::infinity()
                                  : double(ym - Centre) / double(xm - Centre);
    // Evaluated in this order, atan(+inf) gives exactly 90.
    const int a = int(std::ceil(std::atan(q) * 180 / Pi));
    return a > 0 ? 180 - a : -a;
}

bool angleInRange(int angle)
{
    return angle >= 0 && angle <= MaxAngle;
}

} // namespace qv::StickReadings
