#pragma once

#include "firmware/FlashCommand.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv {

// Reads a flashing tool's output as it arrives, in chunks cut anywhere, and tells how far the
// tool has come (0–100) and what it printed last.
//
// avrdude draws a bar of 50 "#" marks for each phase ("Writing | ####… | 100% 1.20s", then
// "Reading | …" while it verifies); the writing bar counts for the first half and the verifying
// one for the second. Its first "Reading" bar, the signature read before anything is written,
// is not counted. dfu-util rewrites one line ending in "NN%" with carriage returns while it
// downloads; its "Download" line's percentage is the progress.
class FlashProgress
{
public:
    explicit FlashProgress(FlashTool tool) : m_tool(tool) {}

    // Takes the next piece of output; true when percent() changed.
    bool feed(const QByteArray &chunk);

    int percent() const { return m_percent; }
    // The last `count` non-empty lines, the line being written included.
    QStringList lastLines(int count = 10) const;

private:
    void endLine();
    void updateFromLine();

    FlashTool m_tool;
    QString m_line;          // the current line so far
    QString m_overwritten;   // a line ended by a carriage return, until the next byte tells
    QStringList m_lines;     // finished lines, the newest last (kept short)
    bool m_wrote = false;    // avrdude: the writing bar has begun
    int m_writeMarks = 0;
    int m_verifyMarks = 0;
    int m_percent = 0;
};

} // namespace qv
