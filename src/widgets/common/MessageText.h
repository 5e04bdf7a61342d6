#pragma once

#include <QtGlobal>

class QWidget;

namespace qv {

class MessageLine;
class TN;

// The message line of a screen (object name "messageLine"): wraps, and keeps room for `lines`
// lines so the page does not jump when a message appears. Given a MessageLine, it follows that
// line: a failure in the error colour, anything else in a calm one, and a message that stays
// until dismissed selectable, with a close button (object name "messageClose"). Without one the
// screen calls showMessage itself.
TN *makeMessageText(qreal pointSize, int lines, QWidget *parent, MessageLine *line = nullptr);

// Shows `line`'s message, colour and close button on a label made by makeMessageText.
void showMessage(TN *label, const MessageLine &line);

} // namespace qv
