#pragma once

#include <QtGlobal>

class QWidget;

namespace qv {

class MessageLine;
class TN;

// The red message line of a tool screen (object name "messageLine"): wraps, and keeps room for
// `lines` lines so the page does not jump when a message appears. Given a MessageLine, it shows
// that line's text as it changes; otherwise the screen sets the text itself.
TN *makeMessageText(qreal pointSize, int lines, QWidget *parent, MessageLine *line = nullptr);

} // namespace qv
