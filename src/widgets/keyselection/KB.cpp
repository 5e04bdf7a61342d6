#include "keyselection/KB.h"

#include "keys/KeyCatalog.h"

namespace qv {

KB::KB(const QString &usLabel, Tone tone, int width, int height, Handler handler,
       const QMap<QString, int> &params, QWidget *parent)
    : KeyCap(tone, width, height, std::move(handler), parent)
    , m_usLabel(usLabel)
{
    setObjectName(QStringLiteral("KB:") + usLabel);
    setText(keyboardTransfer(usLabel, params));
    if (text().isEmpty())
        setVisible(false);
}

QString KB::keyboardTransfer(const QString &usLabel, const QMap<QString, int> &params)
{
    const int layout = params.value(QStringLiteral("keyboard"));
    const int codeSpace = params.value(QStringLiteral("keyboardLength"));

    QString label;
    if (KeyCatalog::isValidCodeSpace(codeSpace)) {
        if (KeyCatalog::usLabels(codeSpace).indexOf(usLabel) < 0)
            label = usLabel; // keys the US table lacks (the JIS ones) keep their own name
        else
            label = KeyCatalog::layoutLabel(usLabel, layout, codeSpace).value_or(QString());
    }

    // "半全" exists on JIS keyboards only; under JIS the "_" key is the JIS underscore key.
    if (usLabel == QStringLiteral("半全") && layout != 1)
        label.clear();
    if (usLabel == QStringLiteral("_") && layout == 1)
        label = QStringLiteral("_");
    return label;
}

} // namespace qv
