#pragma once

class QWidget;

namespace ui {

// Makes a painted control answer as a button does: it repaints its hover state, shows the
// pointing hand and is reached by Tab (not by a click, which would leave a focus ring
// behind).
void makePressable(QWidget& control);

}  // namespace ui
