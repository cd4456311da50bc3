#pragma once

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace ui::editor::detail {

// The width a list lays its rows out for: its viewport's width with room kept for the
// vertical scroll bar, so rows keep their heights when the bar comes or goes.
inline int rowWidthOf(const QAbstractScrollArea& list) {
  return list.maximumViewportSize().width() - list.verticalScrollBar()->sizeHint().width();
}

}  // namespace ui::editor::detail
