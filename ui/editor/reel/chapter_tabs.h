#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QRectF>

#include "ui/editor/reel/kept_segments.h"
#include "ui/editor/reel/reel_row.h"

namespace core {
class StoryboardStore;
}

namespace ui::editor::detail {

class SelectionFade;

// The row of chapter tabs, 22 high: one tab per kept segment in play order, as wide as its
// share of the cut (at least 14), 2 apart; the selected one filled in accent. The tab that
// the reel is dragging is drawn shifted by the drag. Presses and drags reach the reel,
// which asks tabAt() what lies under the pointer.
//
// With keyboard focus, Left and Right move between the tabs and Space or Return selects
// the one in focus. Assistive technology sees each tab as a page tab.
class ChapterTabs final : public ReelRow, public KeptSegmentItems {
 public:
  ChapterTabs(core::StoryboardStore& store, const SelectionFade& fade, QWidget* parent);

  // Follows the store: repaints, and tells assistive technology when the tabs changed.
  void sync();
  // The tab being dragged and how far; nothing when none is.
  void setDrag(std::optional<std::int64_t> index, double dx);
  // The kept index of the tab at `point` (in this widget), as laid out without a drag.
  std::optional<std::int64_t> tabAt(QPointF point) const;

  QAccessible::Role listRole() const override { return QAccessible::PageTabList; }
  QAccessible::Role itemRole() const override { return QAccessible::PageTab; }
  QRect itemRect(int index) const override;
  bool itemFocused(int index) const override { return index == focusedIndex_; }

 protected:
  void paint(QPainter& painter) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  // The tabs' boxes in play order, without the drag.
  std::vector<QRectF> tabBoxes() const;
  void moveFocus(int index);

  core::StoryboardStore& store_;
  const SelectionFade& fade_;
  std::optional<std::int64_t> dragIndex_;
  double dragDx_ = 0;
  int focusedIndex_ = 0;
  int announcedCount_ = -1;
};

}  // namespace ui::editor::detail
