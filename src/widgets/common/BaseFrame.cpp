/*
 * Stacks a title bar, a divider, a scrolling body and a footer bar without gaps, and lets the
 * owner exchange content, footer and floating button afterwards. The floating button belongs to no
 * layout, so placeFloatingButton() computes its position when it is set and again whenever the
 * frame or the viewport changes size. The back arrow and the Escape key share one path, the
 * button's click, which calls finish(). One event filter serves both the viewport's resizes and
 * the back button's language changes.
 */
#include "common/BaseFrame.h"

#include "common/TN.h"
#include "common/Theme.h"
#include "i18n/Translations.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

constexpr int kTitleBarHeight = 56;
constexpr int kFloatingMargin = 24;

QIcon backArrowIcon()
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::nearBlack, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(12, 24), QPointF(36, 24));
    p.drawPolyline(QPolygonF({QPointF(23, 13), QPointF(12, 24), QPointF(23, 35)}));
    return QIcon(pixmap);
}

} // namespace

BaseFrame::BaseFrame(QWidget *parent)
    : Screen(parent)
{
    setObjectName(QStringLiteral("baseFrame"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Theme::windowBackground);
    setPalette(pal);

    auto *titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    titleBar->setFixedHeight(kTitleBarHeight);
    // A plain child widget paints no background by itself; without this the white set below would
    // not show.
    titleBar->setAutoFillBackground(true);
    QPalette barPal = titleBar->palette();
    barPal.setColor(QPalette::Window, Qt::white);
    titleBar->setPalette(barPal);

    m_back = new QToolButton(titleBar);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setIcon(backArrowIcon());
    m_back->setIconSize(QSize(24, 24));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setFixedSize(40, 40);
    connect(m_back, &QToolButton::clicked, this, [this] { finish(); });
    // An arrow alone says nothing to a screen reader or to a user who hovers over it; it follows
    // the language through the filter below.
    nameBackButton();
    m_back->installEventFilter(this);

    m_title = new TN(QString(), 20, QFont::DemiBold, Theme::nearBlack, titleBar);
    m_title->setObjectName(QStringLiteral("frameTitle"));

    auto *barLayout = new QHBoxLayout(titleBar);
    barLayout->setContentsMargins(12, 0, 24, 0);
    barLayout->setSpacing(8);
    barLayout->addWidget(m_back);
    barLayout->addWidget(m_title, 1);

    auto *line = new QWidget(this);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette linePal = line->palette();
    linePal.setColor(QPalette::Window, Theme::divider);
    line->setPalette(linePal);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("frameBody"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // No stop of its own for Tab: the body scrolls to whichever control takes the focus.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The content is stretched to fill the viewport, and scrolling starts only once the viewport
    // is smaller than the content's minimum size.
    m_scroll->setWidgetResizable(true);
    // Bars only where the content is larger than the window; their thumbs never fade out.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);

    m_footerBar = new QWidget(this);
    m_footerBar->setObjectName(QStringLiteral("frameFooter"));
    auto *footerRow = new QHBoxLayout(m_footerBar);
    footerRow->setContentsMargins(24, 6, 24, 8);
    m_footerBar->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addWidget(line);
    // The body alone has a stretch factor, so it takes the height that the bars leave over.
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_footerBar);
}

// The delegated constructor runs first, which matters because setTitle() and setContent() use the
// label and the scroll area it creates.
BaseFrame::BaseFrame(const QString &title, QWidget *content, QWidget *parent)
    : BaseFrame(parent)
{
    setTitle(title);
    if (content)
        setContent(content);
}

void BaseFrame::setTitle(const QString &title)
{
    m_title->setText(title);
    // The screen holds the focus itself at times (the key selection): it goes by its title.
    setAccessibleName(title);
}

QString BaseFrame::title() const
{
    return m_title->text();
}

void BaseFrame::setContent(QWidget *content)
{
    // takeWidget() gives up ownership, so the old content has to be deleted here. This happens
    // before the new one is set: pass a different widget, not the one already shown. With null the
    // body stays empty.
    delete m_scroll->takeWidget();
    if (content)
        content->setAutoFillBackground(false);
    m_scroll->setWidget(content);
    // The button and the viewport are siblings inside the scroll area, so the button is put back
    // on top after a change of content.
    if (m_floating)
        m_floating->raise();
}

QWidget *BaseFrame::content() const
{
    return m_scroll->widget();
}

void BaseFrame::setFloatingButton(QAbstractButton *button)
{
    // The old button goes first, so the argument must be a different one. The pointer is guarded:
    // if the button was already destroyed elsewhere, it reads null and the delete does nothing.
    delete m_floating;
    m_floating = button;
    if (!button)
        return;
    // The scroll area is the parent because viewport()->geometry() is given in its coordinates, so
    // placeFloatingButton() needs no conversion.
    button->setParent(m_scroll);
    // Setting a parent hides a widget, so show() has to follow. It also gives a button without a
    // size its size hint, which the placement then reads.
    button->show();
    button->raise();
    placeFloatingButton();
}

void BaseFrame::setFooter(QWidget *footer)
{
    // Passing the present footer again keeps it. A deleted footer drops out of the bar's layout by
    // itself.
    if (m_footer != footer)
        delete m_footer;
    m_footer = footer;
    if (footer)
        m_footerBar->layout()->addWidget(footer);
    // An empty bar would still take up its margins, 6 above and 8 below, so it is hidden when
    // there is no footer.
    m_footerBar->setVisible(footer != nullptr);
}

void BaseFrame::setBackVisible(bool visible)
{
    m_back->setVisible(visible);
}

void BaseFrame::resizeEvent(QResizeEvent *event)
{
    Screen::resizeEvent(event);
    placeFloatingButton();
}

void BaseFrame::keyPressEvent(QKeyEvent *event)
{
    // Not while busy: the overlay holds the focus then, and the back control lies under it.
    QWidget *focused = focusWidget();
    // The overlay is recognised by its object name alone; renaming it would let Escape leave a
    // busy screen.
    const bool busy = focused && focused->objectName() == QLatin1String("overlayLoading");
    // isHidden() tells whether the control itself was hidden, as setBackVisible(false) does.
    // Escape with a modifier, or without a back control, goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !m_back->isHidden() && !busy) {
        m_back->click();
        return;
    }
    Screen::keyPressEvent(event);
}

void BaseFrame::nameBackButton()
{
    const QString text = Translations::text(QStringLiteral("back"));
    m_back->setToolTip(text);
    m_back->setAccessibleName(text);
}

bool BaseFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_back && event->type() == QEvent::LanguageChange)
        nameBackButton();
    // A scroll bar that appears or vanishes resizes the viewport while the frame keeps its size,
    // so resizeEvent() alone would miss it.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        placeFloatingButton();
    return Screen::eventFilter(watched, event);
}

void BaseFrame::placeFloatingButton()
{
    if (!m_floating)
        return;
    // Float over the visible body, clear of the scroll bars.
    const QRect area = m_scroll->viewport()->geometry();
    const QSize size = m_floating->size();
    // right() and bottom() name the last pixel inside, hence the + 1. With a viewport from 0 to
    // 799 and a button 56 wide, x is 799 - 24 - 56 + 1 = 720; the button covers 720 to 775 and
    // leaves 24 pixels free.
    m_floating->move(area.right() - kFloatingMargin - size.width() + 1,
                     area.bottom() - kFloatingMargin - size.height() + 1);
    m_floating->raise();
}

} // namespace qv
