#pragma once

#include <QWidget>

namespace qv {

// The game-pad page: game-pad buttons cannot be chosen on this system, and the page says so.
class InputPad : public QWidget
{
    Q_OBJECT
public:
    explicit InputPad(QWidget *parent = nullptr);
};

} // namespace qv
