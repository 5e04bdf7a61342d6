#pragma once

#include <QString>
#include <qnamespace.h>

#include <optional>

namespace qv {

// A key pressed on the computer's keyboard, as the catalogue's key under the device's layout.
// The native scan code (an X11 key code, the Linux input code + 8) names the physical key, and
// the device sends physical keys, so it decides; the Qt key and text are used only when there is
// no scan code (other platforms, synthetic events).
//
//   capture(Qt::Key_A, 38, Qt::ControlModifier, "a", layout 2, codeSpace 0)
//       -> {label "q", selection "L-Ctrl + q"}   (the key US QWERTY calls "a" types "q" in AZERTY)
class KeyCapture
{
public:
    struct Result
    {
        QString label;     // the key's label under the layout ("" when it has no equivalent)
        QString selection; // label with the modifiers held, as the key selection holds it
    };

    // Nothing when the key has no equivalent on the device under this layout.
    static std::optional<Result> capture(int qtKey, quint32 nativeScanCode, Qt::KeyboardModifiers modifiers,
                                         const QString &text, int layout, int codeSpace);

    // The key's identity (US QWERTY label, or the JIS label of a JIS-only key) of a physical key,
    // "" when the catalogue has no such key. Layout 1 (JIS) reads the key left of "1" as "半全".
    static QString identityOfScanCode(quint32 nativeScanCode, int layout);
    // The same for a Qt key alone (named keys only); "" when unknown.
    static QString identityOfQtKey(int qtKey, Qt::KeyboardModifiers modifiers);
};

} // namespace qv
