#include "device/KeyButton.h"

#include "common/AppFont.h"
#include "common/ArrowFocus.h"
#include "common/Theme.h"
#include "i18n/Translations.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace qv {

QColor KeyButton::fill(KeyColor color)
{
    switch (color) {
    case KeyColor::Indigo:
        return QColor(0x3F, 0x4A, 0xB0);
    case KeyColor::LightBlue:
        return QColor(0x1E, 0x88, 0xD0);
    case KeyColor::Purple:
        return QColor(0x7E, 0x3F, 0xA8);
    case KeyColor::Green:
        return QColor(0x2E, 0x8B, 0x4F);
    case KeyColor::Brown:
        return QColor(0x8A, 0x5A, 0x3C);
    case KeyColor::BlueGrey:
        return QColor(0x55, 0x6B, 0x7D);
    }
    return QColor(0x3F, 0x4A, 0xB0);
}

KeyButton::KeyButton(const QString &slotName, const QColor &color, QSize size, QWidget *parent)
    : QPushButton(parent)
    , m_key{slotName, {}}
    , m_color(color)
    , m_size(size)
{
    setObjectName(QStringLiteral("key_") + slotName);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumSize(minimumSizeHint());
    setMaximumSize(size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(AppFont::font(12, QFont::Medium));
    describe();
}

void KeyButton::setKey(const KeyAssignment &key)
{
    Q_ASSERT(key.slot == m_key.slot);
    if (m_key.assignment == key.assignment)
        return;
    m_key.assignment = key.assignment;
    describe();
}

void KeyButton::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    describe();
}

void KeyButton::describe()
{
    const QString sent = assignment();
    QString tip = sent.isEmpty() ? m_key.slot : m_key.text();
    QString description;
    if (m_modified) {
        const QString note = Translations::text(QStringLiteral("main2.keyModified"));
        tip += QStringLiteral(" (") + note + u')';
        description = note;
    }
    setToolTip(tip);
    // "Key 1: a": the slot and what it sends, so a screen reader need not read the picture.
    setAccessibleName(Translations::text(QStringLiteral("access.key"), m_key.slot) + u' '
                      + (sent.isEmpty() ? Translations::text(QStringLiteral("access.keyNotSet")) : sent));
    setAccessibleDescription(description);
    update();
}

void KeyButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Switched off (a device that could not be read): faded, so it does not look live.
    if (!isEnabled())
        p.setOpacity(0.45);
    QColor fill = m_color;
    if (isDown())
        fill = m_color.darker(125);
    else if (underMouse())
        fill = m_color.lighter(112);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath path;
    path.addRoundedRect(box, 6, 6);
    p.fillPath(path, fill);
    if (hasFocus()) {
        p.setPen(QPen(QColor(0xFF, 0xD8, 0x4D), 2.5));
        p.drawPath(path);
    }
    if (m_modified) {
        // A dot in the top right corner, ringed in white so it shows on every key colour.
        const QPointF centre(box.right() - 6, box.top() + 6);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(modifiedColor());
        p.drawEllipse(centre, 4, 4);
        p.setBrush(Qt::NoBrush);
    }

    // The slot name in a box of at least two digits, so number rows line up, then what the
    // key sends in the rest of the button.
    const QRect inner = rect().adjusted(9, 0, -8, 0);
    QFont nameFont = AppFont::font(11, QFont::Bold);
    const QFontMetrics nameMetrics(nameFont);
    const int nameWidth = qMax(nameMetrics.horizontalAdvance(QStringLiteral("00")), nameMetrics.horizontalAdvance(m_key.slot)) + 8;
    const QRect nameBox(inner.left(), inner.top(), nameWidth, inner.height());
    p.setFont(nameFont);
    p.setPen(QColor(255, 255, 255, 200));
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, m_key.slot);

    const QRect sentBox(nameBox.right() + 1, inner.top(), inner.right() - nameBox.right(), inner.height());
    const QString sent = assignment();
    QFont sentFont = AppFont::font(12, QFont::DemiBold);
    p.setFont(sentFont);
    if (sent.isEmpty()) {
        p.setPen(QColor(255, 255, 255, 110));
        p.drawText(sentBox, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("–"));
        return;
    }
    p.setPen(Qt::white);
    p.drawText(sentBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(sentFont).elidedText(sent, Qt::ElideRight, sentBox.width()));
}

void KeyButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        describe();
    QPushButton::changeEvent(event);
}

void KeyButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    // Arrows walk the keys of this screen as they are drawn (rows, side columns, mode panels).
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            QWidget *screen = this;
            while (screen->parentWidget() && screen->objectName() != QLatin1String("modelScreen"))
                screen = screen->parentWidget();
            QList<QWidget *> keys;
            for (KeyButton *key : screen->findChildren<KeyButton *>())
                keys.append(key);
            ArrowFocus::move(this, event->key(), keys);
            event->accept();
            return;
        }
        default:
            break;
        }
    }
    QPushButton::keyPressEvent(event);
}

} // namespace qv
