#pragma once

#include <QtGlobal>

namespace qv {

// The rules of a stick calibration run, without any I/O: which raw readings count, and the
// calibration values computed from those that do. Raw readings are what the device answers to
// "xSTK;" and "ySTK;": 512 is the centre, a forward push raises Y, NoAnswer (65535) means no
// answer came.
namespace StickReadings {

inline constexpr int Passes = 10;      // one "xSTK;" and one "ySTK;" each
inline constexpr int MinAccepted = 7;  // per axis
inline constexpr int Centre = 512;
inline constexpr int MaxReading = 1023; // a reading lies in 0..1023; others are not taken
inline constexpr int MaxOffset = 240;  // neutral offsets lie in 0..240
inline constexpr int MaxAngle = 180;   // the forward angle lies in 0..180
inline constexpr int DefaultValue = 255; // a calibration cell that is not set
inline constexpr int ForwardMinimumY = 701; // the angle run counts Y readings from here up

enum class Run { Neutral, Angle };

// The accepted readings of one axis during a run.
struct AxisTally
{
    int count = 0;
    qint64 sum = 0;
    int last = 0; // the last accepted reading; 0 until one is accepted

    void accept(int reading);
};

// Judges the readings of one run, pass by pass. In pass 0 the distance test is skipped, so the
// first answered reading anchors its axis; an unanswered first reading leaves the anchor at 0.
class Sampler
{
public:
    explicit Sampler(Run run) : m_run(run) {}

    // Each judges one reading of pass `pass` (0-based) and keeps it when it is accepted.
    bool judgeX(int pass, int reading);
    bool judgeY(int pass, int reading);

    const AxisTally &x() const { return m_x; }
    const AxisTally &y() const { return m_y; }
    // Both axes have MinAccepted readings or more.
    bool enough() const;
    // Whether both axes can still reach MinAccepted once `passesDone` passes are over.
    bool canStillSucceed(int passesDone) const;

private:
    Run m_run;
    AxisTally m_x;
    AxisTally m_y;
};

// ⌈(512 − mean + 240) ÷ 2⌉ with the mean as a real number: 120 at the centre, one less for
// every 2 counts above it. Needs at least one accepted reading.
int neutralOffset(const AxisTally &tally);
bool offsetInRange(int offset);

// ⌈sum ÷ count⌉. Needs at least one accepted reading.
int ceilingMean(const AxisTally &tally);

// The forward angle of a push whose mean readings are xm, ym (ym above the centre):
// a = ⌈atan((ym − 512) ÷ (xm − 512)) · 180 ÷ π⌉, then 180 − a when a > 0, else −a.
// 90 straight ahead (xm = 512), below 90 leaning to the low-X side, above 90 to the high-X side.
int forwardAngle(int xm, int ym);
bool angleInRange(int angle);

} // namespace StickReadings
} // namespace qv
