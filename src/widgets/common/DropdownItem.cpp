#include "common/DropdownItem.h"

#include "common/AppFont.h"
#include "common/ChevronComboBox.h"
#include "common/Theme.h"
#include "common/WheelGuard.h"
#include "i18n/ChoiceLabels.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace qv {

DropdownItem::DropdownItem(Handler handler, const QString &key, const QStringList &entries,
                           const QString &selected, bool underlined, QWidget *parent)
    : QFrame(parent)
    , m_handler(std::move(handler))
    , m_key(key)
    , m_underlined(underlined)
    , m_combo(new ChevronComboBox(this))
{
    setObjectName(QStringLiteral("dropdown_") + key);
    setFixedHeight(35);
    // 10 of inner space in a box with 5 of outer space.
    setContentsMargins(5, 0, 5, 0);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(m_combo, 1);

    const QFont font = AppFont::font(14, QFont::Normal);
    m_combo->setFont(font);
    m_combo->view()->setFont(font);
    QPalette pal = m_combo->palette();
    pal.setColor(QPalette::WindowText, Theme::nearBlack);
    pal.setColor(QPalette::Text, Theme::nearBlack);
    m_combo->setPalette(pal);
    m_combo->view()->setPalette(pal);

    setEntries(entries, selected);
    // A closed drop-down would report every wheel notch, arrow key and typed letter as a pick,
    // each one a write. The wheel scrolls the page; the keys open the list, where the user
    // moves freely and commits with Enter or a click.
    guardWheel(m_combo, true);
    m_combo->installEventFilter(this);
    // activated() also fires when the user picks the entry that is already current.
    connect(m_combo, &QComboBox::activated, this, &DropdownItem::onActivated);
}

void DropdownItem::setEntries(const QStringList &entries, const QString &selected)
{
    const QSignalBlocker block(m_combo);
    m_combo->clear();
    for (const QString &entry : entries)
        m_combo->addItem(choiceLabel(entry), entry);
    setSelected(selected);
}

void DropdownItem::setSelected(const QString &selected)
{
    m_selected = selected;
    const QSignalBlocker block(m_combo);
    m_combo->setCurrentIndex(m_combo->findData(selected));
    nameForScreenReader();
}

void DropdownItem::setCaption(const QString &caption)
{
    m_caption = caption;
    nameForScreenReader();
}

void DropdownItem::nameForScreenReader()
{
    const QString shown = m_combo->currentText();
    QString name = m_caption;
    if (!shown.isEmpty())
        name = m_caption.isEmpty() ? shown : m_caption + QStringLiteral(": ") + shown;
    // The open list is named after what it sets.
    m_combo->view()->setAccessibleName(m_caption.isEmpty() ? name : m_caption);
    if (name == m_combo->accessibleName())
        return;
    m_combo->setAccessibleName(name);
    QAccessibleEvent changed(m_combo, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

QString DropdownItem::selected() const
{
    return m_selected;
}

void DropdownItem::onActivated(int index)
{
    const QString entry = m_combo->itemData(index).toString();
    m_lastPicked = entry;
    // The owner decides what shows; until it redraws, keep its selection.
    setSelected(m_selected);
    // The handler may redraw its screen and delete this selector: run a copy, then look.
    const QPointer<DropdownItem> self(this);
    const QString key = m_key;
    if (const Handler handler = m_handler)
        handler(key, entry);
    if (self)
        Q_EMIT picked(key, entry);
}

bool DropdownItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_combo || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return false;
    default:
        // A typed letter would pick the first entry starting with it.
        if (key->text().isEmpty() || !key->text().at(0).isPrint() || key->key() == Qt::Key_Space)
            return false;
        break;
    }
    if (m_combo->isEnabled() && m_combo->count() > 0)
        m_combo->showPopup();
    return true;
}

void DropdownItem::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        const QSignalBlocker block(m_combo);
        for (int i = 0; i < m_combo->count(); ++i)
            m_combo->setItemText(i, choiceLabel(m_combo->itemData(i).toString()));
        nameForScreenReader();
    }
    QFrame::changeEvent(event);
}

void DropdownItem::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!m_underlined)
        return;
    QPainter p(this);
    p.setPen(QPen(Theme::divider, 1));
    const QRect box = contentsRect();
    p.drawLine(box.bottomLeft(), box.bottomRight());
}

} // namespace qv
