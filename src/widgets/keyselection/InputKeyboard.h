#pragma once

#include "keyselection/InputPage.h"

namespace qv {

// The keyboard page: a full computer keyboard in the user's layout, then the combination rows.
class InputKeyboard : public InputPage
{
    Q_OBJECT
public:
    explicit InputKeyboard(InputContext context, QWidget *parent = nullptr);

private:
    void addKeys(QBoxLayout *row, const QStringList &usLabels, KeyCap::Tone tone, int width, int height);
};

} // namespace qv
