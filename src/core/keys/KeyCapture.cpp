/*
 * Turns a key press into a catalogue label and the modifiers held with it. The scan code is mapped
 * to a layout-independent identity first; the Qt key, and after it the typed character, are tried
 * only when the scan code is 8 or less. The identity is then looked up under the requested layout,
 * and an empty label ends the capture with nothing. The lookup tables are built at first use and
 * stay constant afterwards.
 */
#include "keys/KeyCapture.h"

#include "keys/KeyCatalog.h"
#include "settings/AssignmentText.h"

#include <QHash>

namespace qv {
namespace {

// X11 key codes are the Linux input codes plus 8.
constexpr quint32 kX11Offset = 8;

// Linux input code -> identity. Keys not listed (media keys other than volume, the ISO key
// beside left Shift, ...) have no key on the device.
const QHash<quint32, QString> &evdevTable()
{
    static const QHash<quint32, QString> table = [] {
        QHash<quint32, QString> t;
        const char *const row1 = "1234567890";
        // Codes 2 to 11 follow the row from left to right, so "0" comes last: code 11, not 2.
        for (int i = 0; i < 10; ++i)
            t.insert(2 + i, QString(QChar::fromLatin1(row1[i])));
        const char *const rowQ = "qwertyuiop";
        for (int i = 0; i < 10; ++i)
            t.insert(16 + i, QString(QChar::fromLatin1(rowQ[i])));
        const char *const rowA = "asdfghjkl";
        for (int i = 0; i < 9; ++i)
            t.insert(30 + i, QString(QChar::fromLatin1(rowA[i])));
        const char *const rowZ = "zxcvbnm";
        for (int i = 0; i < 7; ++i)
            t.insert(44 + i, QString(QChar::fromLatin1(rowZ[i])));
        // Codes 59 to 68 are F1 to F10 only; F11 and F12 are not consecutive with them and stand
        // in the named list as 87 and 88.
        for (int i = 0; i < 10; ++i)
            t.insert(59 + i, QStringLiteral("F%1").arg(i + 1));
        // F13 to F24 are consecutive again: 183 gives F13, 194 gives F24.
        for (int i = 0; i < 12; ++i)
            t.insert(183 + i, QStringLiteral("F%1").arg(i + 13));
        // Several codes may share one identity: 90, 91 and 93 all give "カひ". Code 89 is written
        // "_jis" because plain "_" would be taken for the US label; labelOf() translates it back.
        const std::pair<quint32, const char *> named[] = {
            {1, "ESC"}, {12, "-"}, {13, "="}, {14, "BS"}, {15, "Tab"}, {26, "["}, {27, "]"}, {28, "Enter"},
            {29, "L-Ctrl"}, {39, ";"}, {40, "'"}, {41, "`"}, {42, "L-Shift"}, {43, "\\"}, {51, ","},
            {52, "."}, {53, "/"}, {54, "R-Shift"}, {55, "Num*"}, {56, "L-Alt"}, {57, "Space"},
            {58, "CapsLock"}, {69, "NumLock"}, {70, "ScrLock"}, {71, "Num7"}, {72, "Num8"}, {73, "Num9"},
            {74, "Num-"}, {75, "Num4"}, {76, "Num5"}, {77, "Num6"}, {78, "Num+"}, {79, "Num1"},
            {80, "Num2"}, {81, "Num3"}, {82, "Num0"}, {83, "Num."}, {85, "半全"}, {87, "F11"}, {88, "F12"},
            {89, "_jis"}, {90, "カひ"}, {91, "カひ"}, {92, "変換"}, {93, "カひ"}, {94, "無変換"},
            {96, "NumEnter"}, {97, "R-Ctrl"}, {98, "Num/"}, {99, "PrintScr"}, {100, "R-Alt"},
            {102, "Home"}, {103, "Up"}, {104, "PageUp"}, {105, "Left"}, {106, "Right"}, {107, "End"},
            {108, "Down"}, {109, "PageDown"}, {110, "INS"}, {111, "DEL"}, {113, "VolMute"},
            {114, "VolDown"}, {115, "VolUp"}, {119, "Pause"}, {124, "￥"}, {125, "L-Command"},
            {126, "R-Command"}, {142, "Sleep"},
        };
        // The names hold Japanese text, so they must be read as UTF-8; Latin-1 would garble "変換"
        // and no label would match it.
        for (const auto &[code, name] : named)
            t.insert(code, QString::fromUtf8(name));
        return t;
    }();
    return table;
}

const QHash<int, QString> &qtKeyTable()
{
    static const QHash<int, QString> table = [] {
        QHash<int, QString> t;
        // Qt numbers F1 to F24 consecutively, so one loop covers them all.
        for (int i = 0; i < 24; ++i)
            t.insert(Qt::Key_F1 + i, QStringLiteral("F%1").arg(i + 1));
        // Qt::Key_Shift, Key_Control and Key_Meta do not tell left from right, so they are taken
        // as the left key. Key_Backtab is what Qt reports for Shift+Tab, hence the same physical
        // key as Tab. Key_Enter is left out because identityOfQtKey() answers it before this table
        // is asked.
        const std::pair<int, const char *> named[] = {
            {Qt::Key_Escape, "ESC"}, {Qt::Key_Tab, "Tab"}, {Qt::Key_Backtab, "Tab"}, {Qt::Key_Backspace, "BS"},
            {Qt::Key_Return, "Enter"}, {Qt::Key_Insert, "INS"}, {Qt::Key_Delete, "DEL"},
            {Qt::Key_Pause, "Pause"}, {Qt::Key_Print, "PrintScr"}, {Qt::Key_Home, "Home"}, {Qt::Key_End, "End"},
            {Qt::Key_Left, "Left"}, {Qt::Key_Up, "Up"}, {Qt::Key_Right, "Right"}, {Qt::Key_Down, "Down"},
            {Qt::Key_PageUp, "PageUp"}, {Qt::Key_PageDown, "PageDown"}, {Qt::Key_Shift, "L-Shift"},
            {Qt::Key_Control, "L-Ctrl"}, {Qt::Key_Meta, "L-Command"}, {Qt::Key_Super_L, "L-Command"},
            {Qt::Key_Super_R, "R-Command"}, {Qt::Key_Alt, "L-Alt"}, {Qt::Key_AltGr, "R-Alt"},
            {Qt::Key_CapsLock, "CapsLock"}, {Qt::Key_NumLock, "NumLock"}, {Qt::Key_ScrollLock, "ScrLock"},
            {Qt::Key_Space, "Space"}, {Qt::Key_VolumeUp, "VolUp"}, {Qt::Key_VolumeDown, "VolDown"},
            {Qt::Key_VolumeMute, "VolMute"}, {Qt::Key_Sleep, "Sleep"}, {Qt::Key_Henkan, "変換"},
            {Qt::Key_Muhenkan, "無変換"}, {Qt::Key_Hiragana_Katakana, "カひ"}, {Qt::Key_Zenkaku_Hankaku, "半全"},
            {Qt::Key_yen, "￥"},
        };
        for (const auto &[key, name] : named)
            t.insert(key, QString::fromUtf8(name));
        return t;
    }();
    return table;
}

// The label of an identity under the layout; "" when the layout lacks the key.
QString labelOf(const QString &identity, int layout, int codeSpace)
{
    if (identity.isEmpty())
        return {};
    // The JIS-only keys: no US label, found by their JIS label among the keys the US table
    // lacks ("_" is also a US key, the JIS one is written "_jis" here).
    const QStringList &us = KeyCatalog::usLabels(codeSpace);
    const QStringList &jis = KeyCatalog::labels(1, codeSpace);
    // The catalogue itself labels this key "_", so the search below needs that name, not the
    // identity "_jis".
    const QString jisName = identity == QStringLiteral("_jis") ? QStringLiteral("_") : identity;
    const bool jisOnly = identity == QStringLiteral("_jis") || us.indexOf(identity) < 0;
    if (jisOnly) {
        // These keys have a label under layout 1 alone. Under the others the empty answer makes
        // capture() return nothing.
        if (layout != 1)
            return {};
        // The two lists are parallel. Requiring an empty US label at the same index keeps "_jis"
        // from matching an entry whose US label is not empty.
        for (qsizetype i = 0; i < us.size(); ++i) {
            if (us.at(i).isEmpty() && jis.at(i) == jisName)
                return jisName;
        }
        return {};
    }
    // An identity the table does not know and a key without a label in this layout both end as "".
    return KeyCatalog::layoutLabel(identity, layout, codeSpace).value_or(QString());
}

// The modifier a modifier key itself stands for, so holding it is not counted twice.
Qt::KeyboardModifier modifierOfIdentity(const QString &identity)
{
    // Matching the ending covers the left and the right key at once: "L-Shift" and "R-Shift" both
    // give ShiftModifier.
    if (identity.endsWith(QStringLiteral("Shift")))
        return Qt::ShiftModifier;
    if (identity.endsWith(QStringLiteral("Ctrl")))
        return Qt::ControlModifier;
    if (identity.endsWith(QStringLiteral("Alt")))
        return Qt::AltModifier;
    if (identity.endsWith(QStringLiteral("Command")))
        return Qt::MetaModifier;
    return Qt::NoModifier;
}

} // namespace

QString KeyCapture::identityOfScanCode(quint32 nativeScanCode, int layout)
{
    // Values up to 8 name no key, 0 being the usual sign of a missing scan code. The test must
    // come before the subtraction, which would wrap round to a huge unsigned number.
    if (nativeScanCode <= kX11Offset)
        return {};
    const quint32 evdev = nativeScanCode - kX11Offset;
    // A JIS keyboard has 半角/全角 where others have the grave accent.
    if (evdev == 41 && layout == 1)
        return QStringLiteral("半全");
    // An unlisted code gives an empty string. Example: scan code 38 is 30 here, which is "a" in
    // every layout, since this is the identity and not yet the label.
    return evdevTable().value(evdev);
}

QString KeyCapture::identityOfQtKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // The modifier alone separates keypad digits and signs from the same Qt keys in the main
    // block. Keypad keys without a case here, such as Key_Home with NumLock off, go on to the
    // named keys below.
    if (modifiers & Qt::KeypadModifier) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return QStringLiteral("Num%1").arg(qtKey - Qt::Key_0);
        switch (qtKey) {
        case Qt::Key_Enter: return QStringLiteral("NumEnter");
        case Qt::Key_Slash: return QStringLiteral("Num/");
        case Qt::Key_Asterisk: return QStringLiteral("Num*");
        case Qt::Key_Minus: return QStringLiteral("Num-");
        case Qt::Key_Plus: return QStringLiteral("Num+");
        case Qt::Key_Period: return QStringLiteral("Num.");
        default: break;
        }
    }
    // Qt uses Key_Enter for the keypad and Key_Return for the main key, so this holds even when
    // the keypad modifier is not set.
    if (qtKey == Qt::Key_Enter)
        return QStringLiteral("NumEnter");
    return qtKeyTable().value(qtKey);
}

std::optional<KeyCapture::Result> KeyCapture::capture(int qtKey, quint32 nativeScanCode,
                                                      Qt::KeyboardModifiers modifiers, const QString &text,
                                                      int layout, int codeSpace)
{
    if (!KeyCatalog::isValidLayout(layout) || !KeyCatalog::isValidCodeSpace(codeSpace))
        return std::nullopt;
    QString label;
    // A scan code above 8 is final: if the table or the layout lacks that key, the Qt key and text
    // are not tried, since they could name a different physical key.
    QString identity = identityOfScanCode(nativeScanCode, layout);
    if (!identity.isEmpty()) {
        label = labelOf(identity, layout, codeSpace);
    } else if (nativeScanCode <= kX11Offset) {
        identity = identityOfQtKey(qtKey, modifiers);
        label = labelOf(identity, layout, codeSpace);
        // A character key without a scan code: the layout's key that types this character.
        if (label.isEmpty() && identity.isEmpty() && !text.isEmpty()) {
            // Reached only when the Qt key is unknown too; a named key that the layout lacks is
            // not replaced by its text.
            const QStringList &labels = KeyCatalog::labels(layout, codeSpace);
            // Lower case goes first, so Shift with "A" finds "a" and Shift is added as a modifier
            // below. The size test keeps longer text from matching a named key such as "Tab".
            const QString typed = text.toLower();
            if (labels.contains(typed) && typed.size() == 1)
                label = typed;
            else if (labels.contains(text) && text.size() == 1)
                label = text;
        }
    }
    if (label.isEmpty())
        return std::nullopt;

    // The modifiers held become the combination, inner first in the order the rows list them.
    const Qt::KeyboardModifier own = modifierOfIdentity(identity);
    // The flags do not say which side is held, so the left key stands for both.
    const std::pair<Qt::KeyboardModifier, const char *> order[] = {
        {Qt::ShiftModifier, "L-Shift"}, {Qt::ControlModifier, "L-Ctrl"},
        {Qt::AltModifier, "L-Alt"}, {Qt::MetaModifier, "L-Command"}};
    QStringList held;
    // Pressing Shift itself with ShiftModifier set gives plain "L-Shift", not Shift combined with
    // Shift.
    for (const auto &[flag, name] : order) {
        if (modifiers.testFlag(flag) && flag != own)
            held.append(QString::fromLatin1(name));
    }
    AssignmentText parts;
    parts.label = label;
    // An assignment has room for two modifiers; further ones are dropped. Shift, Ctrl and Alt held
    // with "a" give inner "L-Shift" and outer "L-Ctrl", without Alt.
    if (!held.isEmpty())
        parts.innerModifier = held.at(0);
    if (held.size() > 1)
        parts.outerModifier = held.at(1);
    return Result{label, parts.join()};
}

} // namespace qv
