#pragma once

#include "common/Theme.h"

#include <QFont>
#include <QLabel>

namespace qv {

// A text in the tool's typeface at the given size, weight and colour. Line breaks in the
// text show as separate lines.
class TN : public QLabel
{
    Q_OBJECT
public:
    explicit TN(const QString &text, qreal size = 14, QFont::Weight weight = QFont::Normal,
                const QColor &color = Theme::nearBlack, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    // Shows the catalogue entry `flatKey` (followed by `suffix`) in the current language, and
    // again after every change of language.
    void setTextKey(const QString &flatKey, const QString &suffix = QString());
    QColor color() const { return m_color; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QColor m_color;
    QString m_textKey;
    QString m_suffix;
};

} // namespace qv
