#pragma once

#include <string>

class QWidget;

namespace ui {

// Writes `line` to the debug log when `widget` is first painted, then watches it no more:
// the moments start-up reaches the screen, for whoever measures or debugs it. Main thread
// only.
void logFirstPaint(QWidget& widget, std::string line);

}  // namespace ui
