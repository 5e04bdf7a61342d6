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
    auto *line = new TN(QString(), 15, QFont::Medium, Theme::errorRed);
    line->setTextKey(QStringLiteral("main2.macPadMode"));
    line->setObjectName(QStringLiteral("padNotice"));
    layout->addWidget(line);
    layout->addStretch(1);
}

} // namespace qv
