#pragma once

class QScrollArea;
class QWidget;

namespace ui {

// A frameless, vertically scrolling area around `content`, which takes the area's width:
// a screen's column that scrolls when the window is shorter than it. Its scroll bar is a
// thin handle in the current theme, without arrows.
QScrollArea* scrollColumn(QWidget* content, QWidget* parent = nullptr);

}  // namespace ui
