/*
 * Turns a flashing tool's raw output into a percentage that never falls and a short tail of its
 * lines. feed takes one byte at a time and reads the current line again after each ordinary byte,
 * so progress shows before a line is finished. The partial line is kept between calls, which lets
 * a chunk end anywhere, even between a carriage return and its line feed.
 */
#include "firmware/FlashProgress.h"

#include <QRegularExpression>

namespace qv {

namespace {

constexpr int MarksPerBar = 50;
constexpr int KeptLines = 40;

} // namespace

bool FlashProgress::feed(const QByteArray &chunk)
{
    const int before = m_percent;
    // Output arrives as bytes; the tools print ASCII, so a byte is a character here.
    for (const char byte : chunk) {
        if (byte == '\r') {
            // A carriage return redraws the line, unless a line feed follows.
            m_overwritten = m_line;
            m_line.clear();
            continue;
        }
        if (byte == '\n') {
            // For "abc\r\n" the carriage return has emptied the line, so the parked "abc" is put
            // back before it is stored.
            if (m_line.isEmpty())
                m_line = m_overwritten;
            m_overwritten.clear();
            endLine();
            continue;
        }
        m_overwritten.clear();
        m_line += QLatin1Char(byte);
        updateFromLine();
    }
    return m_percent != before;
}

void FlashProgress::endLine()
{
    if (!m_line.trimmed().isEmpty()) {
        m_lines << m_line;
        if (m_lines.size() > KeptLines)
            m_lines.removeFirst();
    }
    m_line.clear();
}

void FlashProgress::updateFromLine()
{
    if (m_tool == FlashTool::Avrdude) {
        const bool writing = m_line.startsWith(QLatin1String("Writing |"));
        const bool reading = m_line.startsWith(QLatin1String("Reading |"));
        if (!writing && !reading)
            return;
        // Only the marks between the two bars of the line count: the "|" that closes the bar ends them.
        const qsizetype open = m_line.indexOf(QLatin1Char('|'));
        const qsizetype close = m_line.indexOf(QLatin1Char('|'), open + 1);
        // While the closing bar has not arrived, close is -1 and the rest of the line is counted.
        const int marks = int(qMin<qsizetype>(MarksPerBar, m_line.mid(open + 1, close < 0 ? -1 : close - open - 1).count(QLatin1Char('#'))));
        if (writing) {
            m_wrote = true;
            m_writeMarks = marks;
        } else if (m_wrote) {
            m_verifyMarks = marks;
        }
        // 50 writing marks and 25 verifying ones give 75 * 100 / 100 = 75; qMax holds that value
        // if a later bar starts again from no marks.
        m_percent = qMax(m_percent, (m_writeMarks + m_verifyMarks) * 100 / (2 * MarksPerBar));
        return;
    }
    if (m_tool == FlashTool::DfuUtil && m_line.startsWith(QLatin1String("Download"))) {
        static const QRegularExpression percentPattern(QStringLiteral("(\\d{1,3})%"));
        QRegularExpressionMatchIterator matches = percentPattern.globalMatch(m_line);
        // The last percentage on the line wins; -1 means none has been printed yet.
        int value = -1;
        while (matches.hasNext())
            value = matches.next().captured(1).toInt();
        if (value >= 0)
            m_percent = qMax(m_percent, qMin(100, value));
    }
}

QStringList FlashProgress::lastLines(int count) const
{
    QStringList lines = m_lines;
    const QString &current = m_line.isEmpty() ? m_overwritten : m_line;
    if (!current.trimmed().isEmpty())
        lines << current;
    return lines.mid(qMax<qsizetype>(0, lines.size() - count));
}

} // namespace qv
