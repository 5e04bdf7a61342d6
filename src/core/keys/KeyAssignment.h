#pragma once

#include <QMetaType>
#include <QString>

namespace qv {

// What one key slot sends: the slot's name and its assignment text ("" for no key, a label, or
// "outer + inner + label", see AssignmentText). The screens, the key selection and the settings
// model hand this value to each other; the text "slot : assignment" is only how it is shown
// (the key buttons' tooltip, `keyTexts`, qvtool's output) and is made and read here alone.
struct KeyAssignment
{
    QString slot;
    QString assignment;

    static inline const QString Separator = QStringLiteral(" : ");

    // "slot : assignment"; " : assignment" for a macro command, which has no slot.
    QString text() const;
    // A slot's entry of `keyTexts` read back: the assignment is what follows the first " : ",
    // or "" when the text has none or it stands at the very start (an entry always names its
    // slot, so a text that does not is no assignment). "" (a slot never read) is no key.
    static KeyAssignment fromKeyText(const QString &slot, const QString &keyText);

    friend bool operator==(const KeyAssignment &, const KeyAssignment &) = default;
};

} // namespace qv

Q_DECLARE_METATYPE(qv::KeyAssignment)
