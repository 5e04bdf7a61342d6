/*
 * Writes the tool's one-line messages in the locale's encoding and asks yes-or-no questions on the
 * terminal.
 */
#include "CliCommand.h"

#include <QTextStream>

#include <cstdio>

namespace qv::cli {

void printOut(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void printError(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

QString printable(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        // A tab becomes \x09 and a line feed \x0a, so the text stays on one line; letters outside
        // ASCII pass unchanged.
        if (c.category() == QChar::Other_Control)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

bool confirmOnTerminal(const QString &question, bool yes)
{
    if (yes)
        return true;
    QTextStream out(stdout);
    out << question << " [y/N] " << Qt::flush;
    QTextStream in(stdin);
    // At the end of the input this is a null string, which matches neither word.
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

} // namespace qv::cli
