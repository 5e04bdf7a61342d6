/*
 * Shows the model's preset files as a list with three buttons and passes the user's actions to the
 * settings model. The list's current row is copied into the model's selected index whenever it
 * moves, so the buttons call the model without naming a row. refresh() goes the other way, from
 * model to list, with the list's signals blocked so that the two do not drive each other. The
 * origin line depends on both the model and the language, which is why refresh() and retranslate()
 * each end by redrawing it.
 */
#include "device/PresetBlock.h"

#include "common/AppFont.h"
#include "common/ColorButton.h"
#include "common/TN.h"
#include "device/KeyButton.h"
#include "i18n/Translations.h"
#include "settings/SettingsModel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QShortcut>
#include <QVBoxLayout>

namespace qv {

namespace {

ColorButton *presetButton(const char *name, const QColor &color, QWidget *parent)
{
    auto *button = new ColorButton(QString(), color, parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedHeight(32);
    button->setMinimumWidth(76);
    return button;
}

} // namespace

PresetBlock::PresetBlock(SettingsModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_heading(new TN(QString(), 16, QFont::DemiBold, Theme::nearBlack, this))
    , m_hint(new TN(QString(), 12, QFont::Normal, Theme::mutedText, this))
    , m_origin(new TN(QString(), 13, QFont::Medium, Theme::mutedText, this))
    , m_list(new QListWidget(this))
    , m_save(presetButton("save", Theme::panelBlue, this))
    , m_saveAs(presetButton("saveAs", Theme::panelBlue, this))
    , m_delete(presetButton("delete", Theme::errorRed, this))
{
    setObjectName(QStringLiteral("presetBlock"));
    m_list->setObjectName(QStringLiteral("presetList"));
    m_list->setFixedSize(250, 150);
    m_list->setUniformItemSizes(true);
    m_list->setFont(AppFont::font(13));
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: white; border: 1px solid %1; border-radius: 6px; }"
                                         "QListWidget::item { height: 30px; padding-left: 8px; color: %2; }"
                                         "QListWidget::item:selected { background: %3; color: white; }")
                              .arg(Theme::divider.name(), Theme::nearBlack.name(), Theme::panelBlue.name()));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_heading);
    column->addWidget(m_hint);
    m_origin->setObjectName(QStringLiteral("presetOrigin"));
    m_origin->setWordWrap(true);
    m_origin->setMaximumWidth(250);
    column->addWidget(m_origin);
    column->addWidget(m_list);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_save);
    buttons->addWidget(m_saveAs);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // The row is -1 when no line is current, and the model is told that too.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { m_model->setSelectedIndex(row); });
    // A double tap loads; so does Enter on the selected line.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { load(m_list->row(item)); });
    // With the focus in the list, key events go to the list and not to this widget, so Enter has
    // to be caught by a filter.
    m_list->installEventFilter(this);
    connect(m_save, &QPushButton::clicked, this, [this] { m_model->savePresetFile(); });
    connect(m_saveAs, &QPushButton::clicked, this, [this] { m_model->saveAsPresetFile(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { m_model->deletePresetFile(); });
    // The desktop's usual save: the Save button's action, only while the button is offered.
    auto *save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    // Works wherever the focus is in the window, so the handler below has to check for itself that
    // the button is on show.
    save->setContext(Qt::WindowShortcut);
    connect(save, &QShortcut::activated, m_save, [this] {
        if (m_save->isVisible() && m_save->isEnabled())
            m_save->click();
    });
    retranslate();
    refresh();
}

// The index is set first because readPresetFile() takes no row. Enter on a list without a current
// line arrives here as -1 and does nothing.
void PresetBlock::load(int row)
{
    if (row < 0)
        return;
    m_model->setSelectedIndex(row);
    m_model->readPresetFile();
}

bool PresetBlock::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return is the main key, Enter the one on the number pad. Returning true ends the event
        // here, so the list does not act on it as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            load(m_list->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PresetBlock::refresh()
{
    // Without the block, clear() would report row -1, the handler would store that in the model,
    // and the selectedIndex() read further down would have lost the user's selection.
    const QSignalBlocker block(m_list);
    const QStringList &names = m_model->presetNames();
    // The items are rebuilt only if the number of names or one of the names differs; the loop
    // stops at the first difference. With "a", "b" in the list and "a", "c" in the model it stops
    // at the second line and rebuilds.
    bool same = m_list->count() == names.size();
    for (int i = 0; same && i < names.size(); ++i)
        same = m_list->item(i)->text() == names.at(i);
    if (!same) {
        m_list->clear();
        for (const QString &name : names) {
            auto *item = new QListWidgetItem(name, m_list);
            item->setSizeHint(QSize(0, 30));
        }
    }
    m_list->setCurrentRow(m_model->selectedIndex());
    showOrigin();
}

void PresetBlock::showOrigin()
{
    const QString origin = m_model->originPreset();
    const bool modified = m_model->modified();
    m_origin->setProperty("modified", modified);
    // Without an origin there is nothing to differ from, so modified() has no say in the text or
    // the colour.
    if (origin.isEmpty()) {
        m_origin->setColor(Theme::mutedText);
        m_origin->setText(Translations::text(QStringLiteral("main2.originNone")));
        return;
    }
    m_origin->setColor(modified ? KeyButton::modifiedColor() : Theme::panelBlue);
    m_origin->setText(Translations::text(modified ? QStringLiteral("main2.originModified") : QStringLiteral("main2.origin"),
                                         origin));
}

void PresetBlock::retranslate()
{
    m_heading->setText(Translations::text(QStringLiteral("main2.presetFiles")));
    // Taken from the heading, which therefore has to be translated first.
    m_list->setAccessibleName(m_heading->text());
    m_hint->setText(Translations::text(QStringLiteral("main2.presetFilesExp")));
    m_save->setLabel(Translations::text(QStringLiteral("save")));
    // The key named here is bound in the constructor; change the two together.
    m_save->setToolTip(Translations::text(QStringLiteral("save")) + QStringLiteral(" (Ctrl+S)"));
    m_saveAs->setLabel(Translations::text(QStringLiteral("saveAs")));
    m_delete->setLabel(Translations::text(QStringLiteral("delete")));
    showOrigin();
}

} // namespace qv
