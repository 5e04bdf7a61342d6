#pragma once

#include <QString>

class QLineEdit;
class QListWidget;
class QVBoxLayout;
class QWidget;

namespace qv {

class ColorButton;
class TN;

// The building blocks of the macro editor's columns, styled alike. A text that follows the
// language carries its catalogue key in the property "textKey" (and an optional "textSuffix",
// such as " :"); retranslateTexts() puts every such text in the current locale.
namespace MacroEditorColumns {

// A white card holding one column; `layout` receives the column's layout.
QWidget *card(const QString &objectName, int width, QVBoxLayout **layout);
TN *heading(const QString &textKey, QWidget *parent);
TN *hint(const QString &textKey, QWidget *parent);
TN *label(const QString &textKey, const QString &suffix, QWidget *parent);
QListWidget *listBox(const QString &objectName, QWidget *parent);
QLineEdit *numberField(const QString &objectName, QWidget *parent);
// The red text under a number field.
TN *fieldError(const QString &objectName, QWidget *parent);
ColorButton *button(const QString &objectName, const QString &textKey, QWidget *parent);
ColorButton *slotButton(int slot, QWidget *parent);

void retranslateTexts(QWidget *root);

} // namespace MacroEditorColumns
} // namespace qv
