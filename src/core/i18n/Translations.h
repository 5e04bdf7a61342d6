#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

enum class AppLocale { en, ja };

// One entry of the catalogue in one locale: a fixed text, or a text with one parameter
// put between `before` and `after`.
struct CatalogueEntry
{
    QString before;
    QString after;
    QString param; // the parameter's name; empty for a fixed text

    bool isParameterised() const { return !param.isEmpty(); }
    QString build(const QString &value) const { return before + value + after; }
    QString build(qint64 value) const { return build(QString::number(value)); }
};

// The string catalogue of the current locale. Screens take their texts from it each time
// they draw and redraw on localeChanged(). The texts are compiled in from translations/*.txt.
class Translations : public QObject
{
    Q_OBJECT
public:
    static Translations &instance();

    AppLocale locale() const { return m_locale; }
    void setLocale(AppLocale locale);

    static QList<AppLocale> supportedLocales() { return {AppLocale::en, AppLocale::ja}; }
    // "en" or "ja".
    static QString languageCode(AppLocale locale);
    // The sections that group the entries; a key without one of them is a root entry.
    static QStringList sections();
    // Every flat key of the catalogue.
    static QStringList flatKeys();

    // The entry of a flat key in a locale (the current one by default); nothing for a key
    // not in the catalogue.
    static std::optional<CatalogueEntry> entry(const QString &flatKey);
    static std::optional<CatalogueEntry> entry(const QString &flatKey, AppLocale locale);

    // Lookup by flat key ("main2.writeError", "cancel"); nothing for a key not in the catalogue.
    // A parameterised entry gives its template with the parameter's place as "{name}".
    static std::optional<QString> lookup(const QString &flatKey);
    // The text of the current locale, or "" for an unknown key (a parameterised entry with
    // nothing in the parameter's place).
    static QString text(const QString &flatKey);
    // A parameterised entry with its number (or, for "hello", a name) put in place.
    // A fixed entry ignores the parameter.
    static QString text(const QString &flatKey, qint64 param);
    static QString text(const QString &flatKey, const QString &param);

Q_SIGNALS:
    void localeChanged();

private:
    Translations() = default;
    AppLocale m_locale = AppLocale::en;
};

} // namespace qv
