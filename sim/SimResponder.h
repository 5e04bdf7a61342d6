#pragma once

#include "SimModel.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>
#include <random>

namespace qv::sim {

// Where "xSTK;" and "ySTK;" read the stick: resting with a little noise, pushed forward, or fixed.
struct StickScenario
{
    enum class Kind { Neutral, Forward, Fixed } kind = Kind::Neutral;
    int x = 512;
    int y = 512;

    // "neutral", "forward" or "fixed:X,Y"; nothing when the text is none of them.
    static std::optional<StickScenario> parse(const QString &text);
};

// The device side of the protocol: one command in, the reply (if any) out, memory updated.
class SimResponder
{
public:
    struct Reply
    {
        QByteArray bytes;       // empty: no answer
        bool dump = false;      // a dump goes out in many chunks
        bool memoryChanged = false;
    };

    SimResponder(const SimModel &model, int version, int direction, StickScenario stick, unsigned seed);

    QMap<int, int> &cells() { return m_cells; }
    const SimModel &model() const { return m_model; }

    // `command` is the raw text received, ";" included when it had one.
    Reply handle(const QString &command);

private:
    QByteArray integer(int value) const;
    QByteArray dump(int channel) const;
    int stickReading(bool xAxis);
    bool writeCell(const QString &body);

    const SimModel &m_model;
    int m_version;
    int m_direction;
    StickScenario m_stick;
    std::mt19937 m_random;
    QMap<int, int> m_cells;
};

} // namespace qv::sim
