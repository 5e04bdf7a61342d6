#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

// What a macro write needs to know of the device: its slots, and how a key label becomes the
// value of a key command under the layout the device is set to.
struct MacroTarget
{
    QString modelId;
    QList<int> slotAddresses; // base address of slot n at n - 1; empty: the model has no macros
    QStringList labels;   // the current layout's labels, parallel to `codes`
    QList<int> codes;
    bool functionFlag = false; // Ravo: a key's third field is its function flag, not a release wait

    // The target of a known model under `labels` (which the settings screen reads from the
    // device); nothing for an unknown id. `labels` empty: the layout of params "keyboard" 0.
    static std::optional<MacroTarget> forModel(const QString &modelId, const QStringList &labels = {});
    // The same with the label list of a layout (0..3).
    static std::optional<MacroTarget> forModelLayout(const QString &modelId, int layout);

    int macroCount() const { return int(slotAddresses.size()); }
    bool hasReleaseWait() const { return !functionFlag; }
    // The code of a label of `labels`; nothing when the layout has no such label.
    std::optional<int> codeOf(const QString &label) const;
};

} // namespace qv
