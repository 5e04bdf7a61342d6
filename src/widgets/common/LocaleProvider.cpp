#include "common/LocaleProvider.h"

#include "i18n/Translations.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QPointer>
#include <QWidget>

namespace qv {

void LocaleProvider::install()
{
    static QPointer<LocaleProvider> provider;
    if (!provider && qApp)
        provider = new LocaleProvider(qApp);
}

LocaleProvider::LocaleProvider(QObject *parent)
    : QObject(parent)
{
    connect(&Translations::instance(), &Translations::localeChanged, this, &LocaleProvider::apply);
    apply();
}

void LocaleProvider::apply()
{
    QLocale::setDefault(QLocale(Translations::languageCode(Translations::instance().locale())));
    // QWidget passes LanguageChange on to all its children, so the top-level windows suffice.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &change);
    }
}

} // namespace qv
