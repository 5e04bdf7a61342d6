#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace qv {

enum class AppLocale { en, ja };

// The string catalogue of the current locale. Screens take their texts from it each time
// they draw and redraw on localeChanged().
class Translations : public QObject
{
    Q_OBJECT
public:
    static Translations &instance();

    AppLocale locale() const { return m_locale; }
    void setLocale(AppLocale locale);

    // Lookup by flat key ("main2.writeError", "cancel"); nothing for a key not in the catalogue.
    static std::optional<QString> lookup(const QString &flatKey);
    // The text of the current locale, or "" for an unknown key.
    static QString text(const QString &flatKey);
    // A parameterised entry with its number (or, for "hello", a name) put in place.
    static QString text(const QString &flatKey, qint64 param);
    static QString text(const QString &flatKey, const QString &param);

Q_SIGNALS:
    void localeChanged();

private:
    Translations() = default;
    AppLocale m_locale = AppLocale::en;
};

} // namespace qv
