#include "CatalogueReader.h"

#include <QStringList>

namespace qv::stringgen {

namespace {

// Names are checked by hand on views of the line: a regular expression match and the copies of
// each line cost a handful of allocations per line, most of the reading time.
bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// A letter, then letters and digits (and full stops where `dots`).
bool isName(QStringView text, bool dots)
{
    if (text.isEmpty() || !isAsciiLetter(text.front()))
        return false;
    for (const QChar c : text.sliced(1)) {
        if (!isAsciiLetter(c) && !(c >= u'0' && c <= u'9') && !(dots && c == u'.'))
            return false;
    }
    return true;
}

// Splits "text {param} more" into its parts, resolving \n, \\, \{ and \} escapes; "" when it
// succeeded, else the fault.
QString parseText(QStringView raw, SourceEntry &entry)
{
    QString *current = &entry.before;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == u'\\') {
            if (i + 1 >= raw.size())
                return QStringLiteral("a lone backslash at the end");
            const QChar next = raw.at(++i);
            if (next == u'n')
                current->append(u'\n');
            else if (next == u'\\' || next == u'{' || next == u'}')
                current->append(next);
            else
                return QStringLiteral("unknown escape \\") + next;
        } else if (c == u'{') {
            const qsizetype close = raw.indexOf(u'}', i);
            if (close < 0)
                return QStringLiteral("unclosed {");
            if (!entry.param.isEmpty())
                return QStringLiteral("more than one parameter");
            entry.param = raw.mid(i + 1, close - i - 1).toString();
            if (!isName(entry.param, false))
                return QStringLiteral("bad parameter name '") + entry.param + u'\'';
            current = &entry.after;
            i = close;
        } else {
            current->append(c);
        }
    }
    return {};
}

// "[name]" or "[]" (back to the top level): the section's name; nothing for any other line.
std::optional<QStringView> sectionName(QStringView line)
{
    if (line.size() < 2 || line.front() != u'[' || line.back() != u']')
        return std::nullopt;
    const QStringView name = line.sliced(1, line.size() - 2);
    if (!name.isEmpty() && !isName(name, false))
        return std::nullopt;
    return name;
}

} // namespace

std::optional<Catalogue> readCatalogue(const QString &content, const QString &path, QString *error)
{
    Catalogue catalogue;
    QString section;
    int lineNo = 0;
    const auto failAt = [&](const QString &what) {
        if (error)
            *error = path + u':' + QString::number(lineNo) + QStringLiteral(": ") + what;
        return std::nullopt;
    };
    for (const QStringView rawLine : QStringView(content).split(u'\n')) {
        ++lineNo;
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (const std::optional<QStringView> name = sectionName(line)) {
            section = name->toString();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            return failAt(QStringLiteral("expected 'name = text'"));
        const QStringView name = line.left(eq).trimmed();
        if (!isName(name, true))
            return failAt(QStringLiteral("bad entry name '") + name.toString() + u'\'');
        const QString key = section.isEmpty() ? name.toString() : section + u'.' + name.toString();
        if (catalogue.contains(key))
            return failAt(QStringLiteral("duplicate entry ") + key);
        SourceEntry entry;
        if (const QString fault = parseText(line.sliced(eq + 1).trimmed(), entry); !fault.isEmpty())
            return failAt(fault);
        entry.line = lineNo;
        catalogue.insert(key, entry);
    }
    return catalogue;
}

} // namespace qv::stringgen
