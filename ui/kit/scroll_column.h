#pragma once

class QScrollArea;
class QScrollBar;
class QVBoxLayout;
class QWidget;

namespace ui {

// Makes `bar` a thin handle in the theme, without arrows, as every scrolling column and list
// of the screens shows it; it follows changes of theme.
void styleScrollBar(QScrollBar& bar);

// A frameless, vertically scrolling area around `content`, which takes the area's width.
// Its scroll bar is a thin handle in the current theme, without arrows. The area itself
// takes no focus; the wheel and the focus of the controls inside scroll it.
QScrollArea* scrollArea(QWidget* content, QWidget* parent = nullptr);

// Fills `owner` with a scroll area holding a column, and gives the column to fill top to
// bottom (no margins, no spacing): a screen's body that scrolls when the window is shorter.
QVBoxLayout* scrollingColumn(QWidget& owner);

// The column that scrollingColumn put into `owner`, or nullptr when it holds none.
QWidget* scrollingContent(const QWidget& owner);

// The height that the column of `owner` needs to show whole, without scrolling, at the
// width it has now (less the scroll bar's while that shows, so a window given this height
// loses the bar); 0 when `owner` holds no column.
int unscrolledHeight(const QWidget& owner);

}  // namespace ui
