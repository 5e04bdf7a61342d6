#pragma once

#include <QString>

namespace qv {

// An assignment text as the key selection returns it: "", a label, "inner + label" or
// "outer + inner + label". The parts are split at the first and the last " + ", so a label
// "+" stays a label, and in a damaged "a + b + c + d" the inner part is "b + c" (which no layout
// holds, so the assignment is refused rather than written in part). The key selection's
// combination rows and the key writes both read the text through this one rule.
struct AssignmentText
{
    QString outerModifier; // second modifier cell
    QString innerModifier; // first modifier cell
    QString label;         // main cell

    static inline const QString Joiner = QStringLiteral(" + ");

    static AssignmentText split(const QString &text);
    bool hasModifiers() const { return !outerModifier.isEmpty() || !innerModifier.isEmpty(); }
    // The text again: the non-empty parts, outer first, joined by " + ".
    QString join() const;
};

} // namespace qv
