#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

// Key codes <-> key labels for both code spaces under the four keyboard layouts.
//
// layout    = params["keyboard"]:       0 "qwerty", 1 "qwerty-jis", 2 "azerty", 3 "qwertz"
// codeSpace = params["keyboardLength"]: 0 one-byte (Tarn, Vell, Kiro, Morv),
//                                       1 extended (Ravo: keyboard part, then functions 256-511)
//
// A layout or code space outside these ranges has no tables: its lists are empty and every
// conversion answers "nothing". A label is what the user sees and what travels between
// screens and files; codes only ever go to and come from the device, always read within
// their code space (230 is "Channel" in one, "Num6" in the other).
//
//   codes(1)                      working code list (253 entries for Ravo, 185 otherwise)
//   labels(2, 0)                  working label list, parallel to codes(0)
//   codeToLabel(97, 2, 0)         "q";  255 and 0 give "";  an unknown code gives nothing
//   labelToCode("a", 2, 0)        113;  "" gives 0;  an unknown label gives nothing
//   layoutLabel("a", 2, 0)        "q"   (a key's US QWERTY identity shown in a layout)
//   toDeviceForm(298)             {42, 1}  (Ravo writes codes >= 256 as code-256 + flag 1)
class KeyCatalog
{
public:
    static constexpr int NoKeyCode = 255; // what a cell without a key reads back as

    struct DeviceForm
    {
        int value;    // 0..255, what goes into the key cell
        int function; // 1 for the function part of the extended space, else 0
        bool operator==(const DeviceForm &) const = default;
    };

    static bool isValidLayout(int layout) { return layout >= 0 && layout <= 3; }
    static bool isValidCodeSpace(int codeSpace) { return codeSpace == 0 || codeSpace == 1; }

    static const QList<int> &codes(int codeSpace);
    static const QStringList &labels(int layout, int codeSpace);
    // The US QWERTY labels of the code space, the identities the key selection pages use.
    static const QStringList &usLabels(int codeSpace) { return labels(0, codeSpace); }

    static std::optional<QString> codeToLabel(int code, int layout, int codeSpace);
    static std::optional<int> labelToCode(const QString &label, int layout, int codeSpace);
    static std::optional<QString> layoutLabel(const QString &usLabel, int layout, int codeSpace);

    // The same conversions over lists a caller already holds (they must be parallel).
    static std::optional<QString> codeToLabel(int code, const QList<int> &codes, const QStringList &labels);
    static std::optional<int> labelToCode(const QString &label, const QList<int> &codes, const QStringList &labels);

    static DeviceForm toDeviceForm(int code);
    // Layout name ("qwerty" ...) or "" for a value outside 0-3.
    static QString layoutName(int layout);
};

} // namespace qv
