#include "common/LocaleProvider.h"

#include "i18n/Translations.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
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
    followWithQtTexts();
    // QWidget passes LanguageChange on to all its children, so the top-level windows suffice.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &change);
    }
}

// Qt's translations come with the system (Debian: qt6-translations-l10n); without them Qt's
// texts stay English. English needs none, so an English start loads nothing.
void LocaleProvider::followWithQtTexts()
{
    if (m_qtTexts) {
        QCoreApplication::removeTranslator(m_qtTexts);
        delete m_qtTexts;
        m_qtTexts = nullptr;
    }
    const AppLocale locale = Translations::instance().locale();
    if (locale == AppLocale::en)
        return;
    auto *texts = new QTranslator(this);
    if (texts->load(QLocale(Translations::languageCode(locale)), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(texts);
        m_qtTexts = texts;
    } else {
        delete texts;
    }
}

} // namespace qv
