// Build-time generator of the string catalogue: reads one text file per language
// (translations/*.txt) and writes the C++ table that Translations serves from.
// Usage: qv-stringgen <output.cpp> <base-locale.txt> <other-locale.txt>...
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

namespace {

struct SourceEntry
{
    QString before;   // text, or the part before the parameter
    QString param;    // parameter name, empty for a fixed text
    QString after;    // part after the parameter
    int line = 0;
};

using Catalogue = QMap<QString, SourceEntry>; // flat key -> entry

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "qv-stringgen: %s\n", qPrintable(message));
    std::exit(1);
}

// Splits "text {param} more" into its parts, resolving \n, \\ and \{ escapes.
SourceEntry parseText(const QString &raw, const QString &where)
{
    SourceEntry entry;
    QString *current = &entry.before;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == u'\\') {
            if (i + 1 >= raw.size())
                fail(where + QStringLiteral(": a lone backslash at the end"));
            const QChar next = raw.at(++i);
            if (next == u'n')
                current->append(u'\n');
            else if (next == u'\\' || next == u'{' || next == u'}')
                current->append(next);
            else
                fail(where + QStringLiteral(": unknown escape \\") + next);
        } else if (c == u'{') {
            const qsizetype close = raw.indexOf(u'}', i);
            if (close < 0)
                fail(where + QStringLiteral(": unclosed {"));
            if (!entry.param.isEmpty())
                fail(where + QStringLiteral(": more than one parameter"));
            entry.param = raw.mid(i + 1, close - i - 1);
            static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9]*$"));
            if (!identifier.match(entry.param).hasMatch())
                fail(where + QStringLiteral(": bad parameter name '") + entry.param + u'\'');
            current = &entry.after;
            i = close;
        } else {
            current->append(c);
        }
    }
    return entry;
}

Catalogue readLanguage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read ") + path);
    const QString content = QString::fromUtf8(file.readAll());
    Catalogue catalogue;
    QString section;
    int lineNo = 0;
    static const QRegularExpression sectionLine(QStringLiteral("^\\[([A-Za-z][A-Za-z0-9]*)?\\]$"));
    static const QRegularExpression entryName(QStringLiteral("^[A-Za-z][A-Za-z0-9.]*$"));
    for (const QString &rawLine : content.split(u'\n')) {
        ++lineNo;
        const QString line = rawLine.trimmed();
        const QString where = path + u':' + QString::number(lineNo);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (const auto m = sectionLine.match(line); m.hasMatch()) {
            section = m.captured(1);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            fail(where + QStringLiteral(": expected 'name = text'"));
        const QString name = line.left(eq).trimmed();
        if (!entryName.match(name).hasMatch())
            fail(where + QStringLiteral(": bad entry name '") + name + u'\'');
        const QString key = section.isEmpty() ? name : section + u'.' + name;
        if (catalogue.contains(key))
            fail(where + QStringLiteral(": duplicate entry ") + key);
        SourceEntry entry = parseText(line.mid(eq + 1).trimmed(), where);
        entry.line = lineNo;
        catalogue.insert(key, entry);
    }
    return catalogue;
}

QString cppLiteral(const QString &text)
{
    QString out = QStringLiteral("u\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += u'\\' + QString(c);
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'?')
            out += QStringLiteral("\\?");
        else
            out += c;
    }
    return out + u'"';
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        fail(QStringLiteral("usage: qv-stringgen <output.cpp> <base.txt> [<other.txt>...]"));

    QStringList localeNames;
    QList<Catalogue> catalogues;
    for (int i = 2; i < args.size(); ++i) {
        localeNames << QFileInfo(args.at(i)).completeBaseName();
        catalogues << readLanguage(args.at(i));
    }

    // Every language holds exactly the base language's entries, with the same parameter.
    const Catalogue &base = catalogues.first();
    for (int l = 1; l < catalogues.size(); ++l) {
        for (auto it = base.cbegin(); it != base.cend(); ++it) {
            const auto other = catalogues.at(l).constFind(it.key());
            if (other == catalogues.at(l).cend())
                fail(localeNames.at(l) + QStringLiteral(" lacks ") + it.key());
            if (other->param != it->param)
                fail(localeNames.at(l) + u':' + QString::number(other->line) + u' ' + it.key()
                     + QStringLiteral(": parameter differs from the base language"));
        }
        for (auto it = catalogues.at(l).cbegin(); it != catalogues.at(l).cend(); ++it) {
            if (!base.contains(it.key()))
                fail(localeNames.at(l) + u':' + QString::number(it->line) + u' ' + it.key()
                     + QStringLiteral(" is not in the base language"));
        }
    }

    QString out;
    out += QStringLiteral("// Generated by qv-stringgen from translations/*.txt. Do not edit.\n"
                          "#include \"i18n/CatalogueData.h\"\n\n"
                          "namespace qv::catalogue {\n\n");
    out += QStringLiteral("static_assert(localeCount == %1, \"one translation file per AppLocale\");\n\n")
               .arg(localeNames.size());
    out += QStringLiteral("const Row rows[] = {\n");
    for (auto it = base.cbegin(); it != base.cend(); ++it) {
        out += QStringLiteral("    {%1, %2, {").arg(cppLiteral(it.key()), cppLiteral(it->param));
        for (int l = 0; l < catalogues.size(); ++l) {
            const SourceEntry &e = catalogues.at(l).value(it.key());
            out += QStringLiteral("{%1, %2}, ").arg(cppLiteral(e.before), cppLiteral(e.after));
        }
        out += QStringLiteral("}},\n");
    }
    out += QStringLiteral("};\n\nconst int rowCount = sizeof(rows) / sizeof(rows[0]);\n\n"
                          "} // namespace qv::catalogue\n");

    QFile output(args.at(1));
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("cannot write ") + args.at(1));
    output.write(out.toUtf8());
    return 0;
}
