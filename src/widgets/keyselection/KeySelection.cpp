#include "keyselection/KeySelection.h"

#include "common/AppFont.h"
#include "common/ColorButton.h"
#include "common/TN.h"
#include "common/Theme.h"
#include "i18n/Translations.h"
#include "keyselection/InputKeyboard.h"
#include "keyselection/InputMacro.h"
#include "keyselection/InputNumPad.h"
#include "keyselection/InputPad.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {
namespace {

const QString kCaptionSeparator = QStringLiteral(" : ");

// The selection box: its width, and the room for the text inside its border and padding (and a
// little slack for rounding).
constexpr int kSelectionBoxWidth = 350;
constexpr int kSelectionTextRoom = kSelectionBoxWidth - 2 * (2 + 12) - 4;
constexpr qreal kSelectionTextSize = 18;
constexpr qreal kSelectionSmallestSize = 12;

// The box keeps its width, so a long combination ("L-Command + R-Command + Channel-Alt") is
// drawn smaller rather than cut off.
QFont selectionFont(const QString &text)
{
    QFont font = AppFont::font(kSelectionTextSize, QFont::Bold);
    for (qreal size = kSelectionTextSize; size > kSelectionSmallestSize; size -= 1) {
        if (QFontMetrics(font).horizontalAdvance(text) <= kSelectionTextRoom)
            break;
        font = AppFont::font(size - 1, QFont::Bold);
    }
    return font;
}

ColorButton *actionButton(const QString &objectName, const QString &text, const QColor &color, QWidget *parent)
{
    auto *button = new ColorButton(text, color, parent);
    button->setObjectName(objectName);
    button->setFixedSize(110, 42);
    button->setTextSize(15);
    return button;
}

QPushButton *pageButton(int index, const QString &text, QWidget *parent)
{
    // "&" in a button text would mark a mnemonic ("Num Pad, Mouse & Functions").
    auto *button = new QPushButton(QString(text).replace(u'&', QStringLiteral("&&")), parent);
    button->setObjectName(QStringLiteral("page%1").arg(index));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppFont::font(14, QFont::Medium));
    button->setMinimumHeight(36);
    const QString blue = Theme::panelBlue.name();
    button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1;"
                                         " border-radius: 6px; padding: 0 16px; }"
                                         "QPushButton:hover { background: #EAF2FC; }"
                                         "QPushButton:checked { background: %1; color: white; }")
                              .arg(blue));
    return button;
}

} // namespace

KeySelection::KeySelection(const QString &caption, const QStringList &labels, const QMap<QString, int> &params,
                           const QString &model, int forMacro, QWidget *parent)
    : BaseFrame(parent)
    , m_caption(caption)
    , m_labels(labels)
    , m_params(params)
    , m_model(model)
    , m_forMacro(forMacro)
{
    setObjectName(QStringLiteral("KeySelection"));
    setFocusPolicy(Qt::StrongFocus);
    const qsizetype at = caption.indexOf(kCaptionSeparator);
    m_selection = at < 0 ? QString() : caption.mid(at + kCaptionSeparator.size());
    setContent(buildBody());
    retranslate();
    setKey(m_selection);
    setPage(0);
}

QWidget *KeySelection::buildBody()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(28, 20, 28, 28);
    column->setSpacing(14);

    m_editing = new TN(QString(), 16, QFont::DemiBold, Theme::panelBlue);
    m_editing->setObjectName(QStringLiteral("editingLine"));
    m_editing->hide();
    column->addWidget(m_editing);

    auto *selectKey = new TN(QString(), 16, QFont::Medium);
    selectKey->setTextKey(QStringLiteral("input.selectKey"));
    column->addWidget(selectKey);

    auto *selectionRow = new QHBoxLayout;
    selectionRow->setSpacing(10);
    m_selectionBox = new QLabel(body);
    m_selectionBox->setObjectName(QStringLiteral("selectionBox"));
    m_selectionBox->setTextFormat(Qt::PlainText);
    m_selectionBox->setFixedSize(kSelectionBoxWidth, 42);
    m_selectionBox->setFont(selectionFont(QString()));
    m_selectionBox->setLocale(AppFont::textLocale());
    m_selectionBox->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_selectionBox->setIndent(0); // the padding alone sets the text in from the border
    m_selectionBox->setStyleSheet(QStringLiteral("QLabel { background: white; color: %1; border: 2px solid %2;"
                                                 " border-radius: 6px; padding: 0 12px; }")
                                      .arg(Theme::nearBlack.name(), Theme::panelBlue.name()));
    selectionRow->addWidget(m_selectionBox);
    selectionRow->addSpacing(6);
    auto *clear = actionButton(QStringLiteral("clear"), QString(), Theme::errorRed, body);
    auto *ok = actionButton(QStringLiteral("ok"), QString(), Theme::okGreen, body);
    auto *cancel = actionButton(QStringLiteral("cancel"), QString(), Theme::cancelGrey, body);
    m_actionButtons = {clear, ok, cancel};
    connect(clear, &QPushButton::clicked, this, [this] { setKey(QString()); });
    connect(ok, &QPushButton::clicked, this, [this] { finish(m_selection); });
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    selectionRow->addWidget(clear);
    selectionRow->addWidget(ok);
    selectionRow->addWidget(cancel);
    selectionRow->addStretch(1);
    column->addLayout(selectionRow);

    auto *sourceRow = new QHBoxLayout;
    sourceRow->setSpacing(8);
    auto *source = new TN(QString(), 15, QFont::DemiBold);
    source->setTextKey(QStringLiteral("input.source"));
    source->setMinimumWidth(110);
    sourceRow->addWidget(source);
    m_pageButtons = new QButtonGroup(this);
    m_pageButtons->setExclusive(true);
    for (int i = 0; i < 4; ++i) {
        auto *button = pageButton(i, QString(), body);
        m_pageButtons->addButton(button, i);
        sourceRow->addWidget(button);
    }
    connect(m_pageButtons, &QButtonGroup::idClicked, this, &KeySelection::setPage);
    sourceRow->addStretch(1);
    column->addLayout(sourceRow);

    auto *divider = new QWidget(body);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::divider.name()));
    column->addWidget(divider);

    InputContext context;
    context.selection = [this] { return m_selection; };
    context.setKey = [this](const QString &label) { setKey(label); };
    context.params = m_params;
    context.model = m_model;
    context.forMacro = m_forMacro;
    m_pages = {new InputKeyboard(context, body), new InputNumPad(context, body), new InputPad(body),
               new InputMacro(context, body)};
    // Only the open page is visible, so the body is as large as that page alone.
    for (QWidget *page : std::as_const(m_pages))
        column->addWidget(page);
    column->addStretch(1);
    return body;
}

void KeySelection::setEditing(const QString &slot, const QString &channel)
{
    m_editingSlot = slot;
    m_editingChannel = channel;
    retranslate();
}

void KeySelection::retranslate()
{
    setTitle(Translations::text(QStringLiteral("input.title")));
    if (m_editing) {
        m_editing->setVisible(!m_editingSlot.isEmpty());
        m_editing->setText(Translations::text(QStringLiteral("input.editingButton"), m_editingSlot) + QStringLiteral(" · ")
                           + Translations::text(QStringLiteral("input.editingChannel"), m_editingChannel));
    }
    m_pageTitles = {Translations::text(QStringLiteral("input.keyboard")), Translations::text(QStringLiteral("input.nmf")),
                    Translations::text(QStringLiteral("input.pad")), Translations::text(QStringLiteral("input.macro"))};
    for (int i = 0; i < m_pageTitles.size(); ++i) {
        // "&" in a button text would mark a mnemonic ("Num Pad, Mouse & Functions").
        if (QAbstractButton *button = m_pageButtons->button(i))
            button->setText(QString(m_pageTitles.at(i)).replace(u'&', QStringLiteral("&&")));
    }
    const char *const actionKeys[] = {"clear", "ok", "cancel"};
    for (int i = 0; i < m_actionButtons.size(); ++i)
        m_actionButtons.at(i)->setLabel(Translations::text(QLatin1String(actionKeys[i])));
}

void KeySelection::setKey(const QString &label)
{
    m_selection = label;
    m_selectionBox->setFont(selectionFont(label));
    m_selectionBox->setText(label);
    for (QWidget *page : std::as_const(m_pages)) {
        if (auto *keys = qobject_cast<InputPage *>(page))
            keys->showSelection(label);
    }
}

void KeySelection::setPage(int page)
{
    if (page < 0 || page >= m_pages.size())
        return;
    m_page = page;
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(i == page);
    m_pageButtons->button(page)->setChecked(true);
}

void KeySelection::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finish(m_selection);
        return;
    case Qt::Key_Escape:
        finish();
        return;
    default:
        BaseFrame::keyPressEvent(event);
    }
}

void KeySelection::showEvent(QShowEvent *event)
{
    BaseFrame::showEvent(event);
    if (!focusWidget())
        setFocus(Qt::OtherFocusReason);
}

} // namespace qv
