#pragma once

#include "keyselection/InputContext.h"
#include "keyselection/KeyCap.h"

#include <QWidget>

class QBoxLayout;

namespace qv {

class KB;
class KBP;
class TN;

// A page of the key selection screen. Its keys call the context's setKey; showSelection()
// marks the keys that make up the current selection.
class InputPage : public QWidget
{
    Q_OBJECT
public:
    explicit InputPage(InputContext context, QWidget *parent = nullptr);

    void showSelection(const QString &selection);

protected:
    const InputContext &context() const { return m_context; }

    // Adds a layout-translated key; a key without a label in the layout is not added.
    KB *addKB(QBoxLayout *layout, const QString &usLabel, KeyCap::Tone tone, int width, int height);
    KBP *addKBP(QBoxLayout *layout, const QString &text, const QString &prefix, KeyCap::Tone tone, int width,
                int height);
    TN *addHeading(QBoxLayout *layout, const QString &text);
    // The two combination rows, unless the page was opened from the macro editor.
    void addCombinationRows(QBoxLayout *layout);

private:
    InputContext m_context;
};

} // namespace qv
