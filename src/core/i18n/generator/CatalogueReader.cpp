#include "CatalogueReader.h"

#include <QRegularExpression>
#include <QStringList>

namespace qv::stringgen {

namespace {

// Splits "text {param} more" into its parts, resolving \n, \\, \{ and \} escapes; "" when it
// succeeded, else the fault.
QString parseText(const QString &raw, SourceEntry &entry)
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
            entry.param = raw.mid(i + 1, close - i - 1);
            static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9]*$"));
            if (!identifier.match(entry.param).hasMatch())
                return QStringLiteral("bad parameter name '") + entry.param + u'\'';
            current = &entry.after;
            i = close;
        } else {
            current->append(c);
        }
    }
    return {};
}

} // namespace

std::optional<Catalogue> readCatalogue(const QString &content, const QString &path, QString *error)
{
    Catalogue catalogue;
    QString section;
    int lineNo = 0;
    static const QRegularExpression sectionLine(QStringLiteral("^\\[([A-Za-z][A-Za-z0-9]*)?\\]$"));
    static const QRegularExpression entryName(QStringLiteral("^[A-Za-z][A-Za-z0-9.]*$"));
    const auto failAt = [&](const QString &what) {
        if (error)
            *error = path + u':' + QString::number(lineNo) + QStringLiteral(": ") + what;
        return std::nullopt;
    };
    for (const QString &rawLine : content.split(u'\n')) {
        ++lineNo;
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (const auto m = sectionLine.match(line); m.hasMatch()) {
            section = m.captured(1);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            return failAt(QStringLiteral("expected 'name = text'"));
        const QString name = line.left(eq).trimmed();
        if (!entryName.match(name).hasMatch())
            return failAt(QStringLiteral("bad entry name '") + name + u'\'');
        const QString key = section.isEmpty() ? name : section + u'.' + name;
        if (catalogue.contains(key))
            return failAt(QStringLiteral("duplicate entry ") + key);
        SourceEntry entry;
        if (const QString fault = parseText(line.mid(eq + 1).trimmed(), entry); !fault.isEmpty())
            return failAt(fault);
        entry.line = lineNo;
        catalogue.insert(key, entry);
    }
    return catalogue;
}

} // namespace qv::stringgen
