/*
 * Builds the styled widgets the macro editor's columns are made of, and fills in their translated
 * texts afterwards. Headings, hints, labels and text buttons start out blank, with a catalogue key
 * stored on them as a dynamic property. A later retranslateTexts() call on a widget above them
 * looks each key up and sets the text, so it has to run once after building and again after a
 * language change. Slot buttons and error texts carry no key and are left alone by that pass.
 */
#include "macro/MacroEditorColumns.h"

#include "common/AppFont.h"
#include "common/ColorButton.h"
#include "common/TN.h"
#include "common/Theme.h"
#include "i18n/Translations.h"

#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace qv::MacroEditorColumns {

namespace {

const char *TextKey = "textKey";
const char *TextSuffix = "textSuffix";

// Hands back the same pointer with its own type, so a builder can tag a new TN or ColorButton and
// go on using it as such.
template<typename W>
W *withKey(W *widget, const QString &textKey, const QString &suffix = {})
{
    widget->setProperty(TextKey, textKey);
    widget->setProperty(TextSuffix, suffix);
    return widget;
}

} // namespace

// The card has no parent yet, so the caller must place it in a layout or under a parent. `layout`
// is written through without a check and must not be null.
QWidget *card(const QString &objectName, int width, QVBoxLayout **layout)
{
    auto *frame = new QWidget;
    frame->setObjectName(objectName);
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setFixedWidth(width);
    // The #name selector limits the border and white background to the card itself; a bare rule
    // would also apply to the widgets inside it.
    frame->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid %2; border-radius: 10px; }")
                             .arg(objectName, Theme::divider.name()));
    *layout = new QVBoxLayout(frame);
    (*layout)->setContentsMargins(16, 14, 16, 16);
    (*layout)->setSpacing(6);
    return frame;
}

TN *heading(const QString &textKey, QWidget *parent)
{
    return withKey(new TN(QString(), 16, QFont::DemiBold, Theme::nearBlack, parent), textKey);
}

TN *hint(const QString &textKey, QWidget *parent)
{
    auto *text = withKey(new TN(QString(), 12, QFont::Normal, Theme::mutedText, parent), textKey);
    text->setWordWrap(true);
    return text;
}

TN *label(const QString &textKey, const QString &suffix, QWidget *parent)
{
    auto *text = withKey(new TN(QString(), 14, QFont::Medium, Theme::nearBlack, parent), textKey, suffix);
    text->setWordWrap(true);
    return text;
}

QListWidget *listBox(const QString &objectName, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(objectName);
    list->setFont(AppFont::font(14));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMinimumHeight(300);
    list->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid %1; border-radius: 6px; background: %2; }"
                                       "QListWidget::item { padding: 5px 6px; color: %3; }"
                                       "QListWidget::item:selected { background: %4; color: white; }")
                            .arg(Theme::divider.name(), Theme::windowBackground.name(), Theme::nearBlack.name(),
                                 Theme::lightBlue.name()));
    return list;
}

// No validator is installed, so the field accepts any text and judging the number is left to its
// user.
QLineEdit *numberField(const QString &objectName, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setFont(AppFont::font(14));
    field->setFixedHeight(34);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 6px; padding: 0 8px;"
                                        " background: white; }"
                                        "QLineEdit:focus { border: 2px solid %2; }")
                             .arg(Theme::divider.name(), Theme::panelBlue.name()));
    return field;
}

TN *fieldError(const QString &objectName, QWidget *parent)
{
    auto *text = new TN(QString(), 12, QFont::Medium, Theme::errorRed, parent);
    text->setObjectName(objectName);
    // An explicit hide() keeps the text hidden when its parent is shown, until someone shows it.
    text->hide();
    return text;
}

ColorButton *button(const QString &objectName, const QString &textKey, QWidget *parent)
{
    auto *b = withKey(new ColorButton(QString(), Theme::panelBlue, parent), textKey);
    b->setObjectName(objectName);
    b->setFixedHeight(36);
    b->setTextSize(14);
    return b;
}

// The label is the number itself, the same in every language, so no key is set. Slot 3 gets the
// object name "slot_3".
ColorButton *slotButton(int slot, QWidget *parent)
{
    auto *b = new ColorButton(QString::number(slot), Theme::lightBlue, parent);
    b->setObjectName(QStringLiteral("slot_%1").arg(slot));
    b->setFixedSize(34, 34);
    b->setTextSize(13);
    b->setCornerRadius(5);
    return b;
}

void retranslateTexts(QWidget *root)
{
    // The search goes down through all levels but leaves out `root` itself, so a key set on `root`
    // has no effect.
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const QString key = widget->property(TextKey).toString();
        // A widget that never got the property yields an invalid variant, which reads as an empty
        // string, so untagged widgets drop out here.
        if (key.isEmpty())
            continue;
        const QString text = Translations::text(key) + widget->property(TextSuffix).toString();
        if (auto *t = qobject_cast<TN *>(widget))
            t->setText(text);
        else if (auto *b = qobject_cast<ColorButton *>(widget))
            b->setLabel(text);
    }
}

} // namespace qv::MacroEditorColumns
