/*
 * Serves texts from the compiled-in table by flat key. A key goes through a hash to a row number,
 * and the locale then picks the column of that row; the lookup and text functions all build on
 * that one step. The current locale lives in a single shared instance, which the static functions
 * read on each call, so a change takes effect with the next lookup.
 */
#include "i18n/Translations.h"

#include "i18n/CatalogueData.h"

#include <QHash>

namespace qv {

namespace {

// Flat key -> row of the generated table, built on first use.
const QHash<QString, int> &rowIndex()
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> result;
        result.reserve(catalogue::rowCount);
        // The hash stores positions in the table, so entry() can index rows directly with the
        // value it finds.
        for (int i = 0; i < catalogue::rowCount; ++i)
            result.insert(QString::fromUtf16(catalogue::rows[i].key), i);
        return result;
    }();
    return index;
}

} // namespace

Translations &Translations::instance()
{
    static Translations translations;
    return translations;
}

void Translations::setLocale(AppLocale locale)
{
    // Setting the same locale again emits nothing, which spares listeners a needless redraw.
    if (m_locale == locale)
        return;
    // The locale is stored before the signal goes out, because directly connected slots fetch
    // their texts during the emit.
    m_locale = locale;
    Q_EMIT localeChanged();
}

QString Translations::languageCode(AppLocale locale)
{
    return locale == AppLocale::ja ? QStringLiteral("ja") : QStringLiteral("en");
}

QStringList Translations::sections()
{
    return {QStringLiteral("main"),  QStringLiteral("main2"), QStringLiteral("firm"),
            QStringLiteral("stk"),   QStringLiteral("macro"), QStringLiteral("input"),
            QStringLiteral("pointer"), QStringLiteral("backup"), QStringLiteral("check"),
            QStringLiteral("history"), QStringLiteral("diff"), QStringLiteral("sheet"),
            QStringLiteral("choice"), QStringLiteral("access")};
}

QStringList Translations::flatKeys()
{
    QStringList keys;
    keys.reserve(catalogue::rowCount);
    for (int i = 0; i < catalogue::rowCount; ++i)
        keys << QString::fromUtf16(catalogue::rows[i].key);
    return keys;
}

std::optional<CatalogueEntry> Translations::entry(const QString &flatKey, AppLocale locale)
{
    const auto found = rowIndex().constFind(flatKey);
    if (found == rowIndex().cend())
        return std::nullopt;
    const catalogue::Row &row = catalogue::rows[*found];
    // The enum value is the column number (en 0, ja 1), so AppLocale and the table's columns must
    // keep the same order.
    const catalogue::Texts &texts = row.texts[static_cast<int>(locale)];
    return CatalogueEntry{QString::fromUtf16(texts.before), QString::fromUtf16(texts.after),
                          QString::fromUtf16(row.param)};
}

std::optional<CatalogueEntry> Translations::entry(const QString &flatKey)
{
    return entry(flatKey, instance().locale());
}

std::optional<QString> Translations::lookup(const QString &flatKey)
{
    const auto e = entry(flatKey);
    if (!e)
        return std::nullopt;
    if (!e->isParameterised())
        return e->before;
    // With before "Step ", param "n" and after "!", this gives "Step {n}!".
    return e->build(u'{' + e->param + u'}');
}

QString Translations::text(const QString &flatKey)
{
    const auto e = entry(flatKey);
    return e ? e->before + e->after : QString();
}

QString Translations::text(const QString &flatKey, qint64 param)
{
    return text(flatKey, QString::number(param));
}

QString Translations::text(const QString &flatKey, const QString &param)
{
    const auto e = entry(flatKey);
    if (!e)
        return QString();
    // An unknown key gives a null string, while a fixed entry returns its whole text and drops the
    // parameter.
    return e->isParameterised() ? e->build(param) : e->before;
}

} // namespace qv
