/*
 * Draws the key caps and handles their clicks, hover and keyboard focus for the key classes
 * derived from it. A click passes sends() to the handler; the mark comes back separately through
 * setCurrent(), so pressing a key does not mark it by itself. The current, dimmed, hover and focus
 * states meet in paintEvent(), and the setters and hover events just store a flag and ask for a
 * repaint. For arrows and Tab, a key finds its page by walking up its parents and treats the keys
 * there as one group.
 */
#include "keyselection/KeyCap.h"

#include "common/AppFont.h"
#include "common/ArrowFocus.h"
#include "common/Theme.h"
#include "keyselection/InputPage.h"
#include "keyselection/ModifierCombination.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace qv {
namespace {

constexpr int kEdge = 3;       // height of the darker lower edge
constexpr qreal kRadius = 5.0;

struct ToneColors
{
    QColor face;
    QColor edge;
    QColor text;
};

ToneColors colorsOf(KeyCap::Tone tone)
{
    switch (tone) {
    case KeyCap::Tone::Character:
        return {QColor(0xFF, 0xFF, 0xFF), QColor(0xC3, 0xCA, 0xD4), Theme::nearBlack};
    case KeyCap::Tone::Named:
        return {QColor(0xEC, 0xEF, 0xF3), QColor(0xB8, 0xC1, 0xCC), Theme::nearBlack};
    case KeyCap::Tone::Modifier:
        return {QColor(0xDC, 0xE2, 0xE9), QColor(0xAC, 0xB6, 0xC2), Theme::nearBlack};
    case KeyCap::Tone::Mouse:
        return {QColor(0xE4, 0xF0, 0xFE), QColor(0xA9, 0xC6, 0xEA), QColor(0x17, 0x4A, 0x8C)};
    case KeyCap::Tone::Volume:
        return {QColor(0xE5, 0xF5, 0xEA), QColor(0xA7, 0xD3, 0xB4), QColor(0x1E, 0x5E, 0x34)};
    case KeyCap::Tone::Device:
        return {QColor(0xFF, 0xF2, 0xD6), QColor(0xE2, 0xC4, 0x86), QColor(0x6B, 0x4A, 0x06)};
    case KeyCap::Tone::Macro:
        // The fourth argument is alpha: the face, at 0x4D (77 of 255), lets what is painted
        // beneath it show through.
        return {QColor(0xFF, 0x4F, 0xA8, 0x4D), QColor(0xE0, 0x3E, 0x8E, 0x8C), QColor(0x8A, 0x14, 0x52)};
    case KeyCap::Tone::Combination:
        return {Theme::cancelGrey, QColor(0x6A, 0x71, 0x7B), Qt::white};
    }
    // Each enumerator returns above; this covers a value outside the enum.
    return {Qt::white, Qt::gray, Theme::nearBlack};
}

const QColor kCurrentFace{0x1E, 0x6F, 0xD9};
const QColor kCurrentEdge{0x12, 0x4A, 0x99};

} // namespace

KeyCap::KeyCap(Tone tone, int width, int height, Handler handler, QWidget *parent)
    : QAbstractButton(parent)
    , m_tone(tone)
    , m_size(width, height)
{
    setFixedSize(m_size);
    setCursor(Qt::PointingHandCursor);
    // Tab can reach the key, but a mouse click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // sends() is virtual and is called at the time of the click, when the derived key is complete
    // and has its text. The test matters because calling an empty std::function throws.
    connect(this, &QAbstractButton::clicked, this, [this, handler = std::move(handler)] {
        if (handler)
            handler(sends());
    });
}

// Compares the key part of the selection and ignores its modifiers. A selection without a key part
// marks nothing, even if sends() is empty.
bool KeyCap::matches(const QString &selection) const
{
    const QString key = ModifierCombination::keyOf(selection);
    return !key.isEmpty() && key == sends();
}

void KeyCap::setCurrent(bool current)
{
    // showSelection() calls this for each key of the page; returning early limits repaints to the
    // keys that change.
    if (m_current == current)
        return;
    m_current = current;
    update();
}

void KeyCap::setDimmed(bool dimmed)
{
    if (m_dimmed == dimmed)
        return;
    m_dimmed = dimmed;
    update();
}

QSize KeyCap::sizeHint() const
{
    return m_size;
}

namespace {

// The page the key lies on (the keys' common ancestor below the screen).
QWidget *pageOf(QWidget *key)
{
    // InputPad derives from QWidget directly, so the cast to InputPage misses it and it is
    // recognised by class name. Without either ancestor, the direct parent serves as the page.
    for (QWidget *p = key->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<InputPage *>(p) || p->inherits("qv::InputPad"))
            return p;
    }
    return key->parentWidget();
}

QList<QWidget *> keysOf(QWidget *page)
{
    QList<QWidget *> keys;
    for (KeyCap *key : page->findChildren<KeyCap *>())
        keys.append(key);
    return keys;
}

} // namespace

void KeyCap::keyPressEvent(QKeyEvent *event)
{
    // On macOS, arrow keys carry the keypad modifier; it is removed so that they count as plain
    // arrows.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Arrows with a modifier such as Shift go on to the base class.
        if (mods != Qt::NoModifier)
            break;
        ArrowFocus::move(this, event->key(), keysOf(pageOf(this)));
        event->accept();
        return;
    default:
        break;
    }
    QAbstractButton::keyPressEvent(event);
}

// Walks the focus chain from this key, passes over the keys of its page and focuses the first
// other widget that can take Tab. Widgets on the page that are not keys can still be reached.
bool KeyCap::focusNextPrevChild(bool next)
{
    QWidget *page = pageOf(this);
    QWidget *w = this;
    while (true) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        // The chain is a ring, so coming back to this key means nothing suitable was found, and
        // Qt's own handling takes over.
        if (!w || w == this)
            return QAbstractButton::focusNextPrevChild(next);
        if (page->isAncestorOf(w) && qobject_cast<KeyCap *>(w))
            continue;
        // The chain also holds hidden, disabled and click-only widgets, which must not receive the
        // focus.
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->window() == window()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

void KeyCap::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void KeyCap::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void KeyCap::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The current key keeps full opacity even when dimmed, so the selection stays easy to see.
    if (m_dimmed && !m_current)
        p.setOpacity(0.28);

    ToneColors c = colorsOf(m_tone);
    if (m_current) {
        c = {kCurrentFace, kCurrentEdge, Qt::white};
    } else if (m_hover) {
        // A translucent face gets more opaque on hover, for Macro from alpha 77 to 117; an opaque
        // one gets slightly darker.
        c.face = c.face.alpha() < 255 ? QColor(c.face.red(), c.face.green(), c.face.blue(), c.face.alpha() + 40)
                                      : c.face.darker(106);
    }

    const bool down = isDown();
    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it sharp
    // under antialiasing.
    const QRectF whole = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QRectF face = whole.adjusted(0, 0, 0, -kEdge);
    // A pressed face sinks by 2 of the 3 pixels of the edge, and the edge itself is not drawn.
    if (down)
        face.translate(0, kEdge - 1);

    // The edge is a full-size shape painted first; the face then covers all but its lowest 3
    // pixels.
    if (!down) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.edge);
        p.drawRoundedRect(whole, kRadius, kRadius);
    }
    p.setPen(QPen(c.edge, 1));
    p.setBrush(c.face);
    p.drawRoundedRect(face, kRadius, kRadius);
    if (hasFocus()) {
        p.setPen(QPen(Theme::lightBlue, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(face.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    }

    // Single characters read best large; names shrink until they fit the cap.
    const QString label = text();
    // Numbers such as "16" on the macro page count as single characters. all_of() is true for an
    // empty label, hence the separate test.
    const bool single = label.size() == 1
        || (!label.isEmpty() && std::all_of(label.begin(), label.end(), [](QChar c) { return c.isDigit(); }));
    const bool ascii = std::all_of(label.begin(), label.end(), [](QChar c) { return c.unicode() < 0x80; });
    qreal size = single ? 15 : (ascii ? 12 : 13);
    QFont font = AppFont::font(size, single ? QFont::Medium : QFont::Normal);
    // Leaves 3 pixels free on each side: a key 43 wide has a face of 42 and 36 for the text. The
    // size drops in steps of 1 to no less than 8, and a label still too wide is drawn at 8.
    while (size > 8 && QFontMetrics(font).horizontalAdvance(label) > face.width() - 6) {
        size -= 1;
        font = AppFont::font(size, font.weight());
    }
    p.setFont(font);
    p.setPen(c.text);
    p.drawText(face, Qt::AlignCenter, label);
}

} // namespace qv
