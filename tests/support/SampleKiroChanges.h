#pragma once

// What loading a Kiro preset over channel A would change: three keys (one of them unassigned
// before) and two settings (one of them to "not set"), made by the core as the screen makes them
// (in the current language). The changes dialog's test and the gallery's pictures of it share it.
#include "catalog/ModelCatalog.h"
#include "settings/ChannelDiff.h"

namespace qv::test {

// `perChannel`: as a restore asks, channel A with these changes and channel B with none;
// otherwise as a preset load asks, one list without a channel.
inline QList<ChannelChanges> sampleKiroChanges(bool perChannel)
{
    const ModelDescription &kiro = *ModelCatalog::find(QStringLiteral("qv-kiro"));
    ChannelConfig current;
    current.model = &kiro;
    current.channel = QStringLiteral("A");
    current.keyboard = 1;
    current.assignments = {{QStringLiteral("1"), QStringLiteral("a")}, {QStringLiteral("2"), QStringLiteral("L-Ctrl + c")},
                           {QStringLiteral("Right"), QString()}};
    current.params = {{QStringLiteral("mode"), 0}, {QStringLiteral("senseFwd"), 0}, {QStringLiteral("mouseVel"), 50}};
    ChannelConfig next = current;
    next.assignments = {{QStringLiteral("1"), QStringLiteral("b")}, {QStringLiteral("2"), QStringLiteral("L-Ctrl + v")},
                        {QStringLiteral("Right"), QStringLiteral("L-Shift + Tab")}};
    next.params = {{QStringLiteral("mode"), 2}, {QStringLiteral("senseFwd"), 255}, {QStringLiteral("mouseVel"), 50}};
    if (!perChannel)
        return {{QString(), false, channelDifferences(current, next)}};
    return {{QStringLiteral("A"), false, channelDifferences(current, next)}, {QStringLiteral("B"), false, {}}};
}

} // namespace qv::test
