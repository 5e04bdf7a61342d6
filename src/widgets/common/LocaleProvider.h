#pragma once

#include <QObject>

class QTranslator;

namespace qv {

// Follows the catalogue's locale for the whole application: on every change it sets the
// default QLocale, gives Qt's own texts (the folder dialog, a text field's menu) the same
// language, and sends QEvent::LanguageChange through every window at once, so each screen
// redraws its texts (Screen::retranslate, or any widget's changeEvent).
class LocaleProvider : public QObject
{
    Q_OBJECT
public:
    // Idempotent; lives as long as the application.
    static void install();

private:
    explicit LocaleProvider(QObject *parent);
    void apply();
    void followWithQtTexts();

    QTranslator *m_qtTexts = nullptr;
};

} // namespace qv
