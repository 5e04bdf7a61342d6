#pragma once

class QWidget;

namespace qv {

// The desktop habit for controls inside a scrolling page: the wheel over a control that does
// not have the keyboard focus scrolls the page instead of changing the control (and writing to
// the device at every notch). The control takes focus by click or Tab only (Qt::StrongFocus).
// With `evenWithFocus` the wheel never changes it (the drop-downs, whose choice is committed
// from their list only).
void guardWheel(QWidget *control, bool evenWithFocus = false);

} // namespace qv
