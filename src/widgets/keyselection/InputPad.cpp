#include "keyselection/InputPad.h"

#include "common/TN.h"
#include "i18n/Translations.h"

#include <QVBoxLayout>

namespace qv {

InputPad::InputPad(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("InputPad"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    // The pad page has nothing to pick and says so; the macOS note only where it is true.
    auto *line = new TN(QString(), 15, QFont::Medium, Theme::errorRed);
#ifdef Q_OS_MACOS
    line->setTextKey(QStringLiteral("main2.macPadMode"));
#else
    line->setTextKey(QStringLiteral("main2.padNotOffered"));
#endif
    line->setObjectName(QStringLiteral("padNotice"));
    layout->addWidget(line);
    layout->addStretch(1);
}

} // namespace qv
