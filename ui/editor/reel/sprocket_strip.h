#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>


#include "ui/editor/reel/clip.h"
#include "ui/editor/reel/clip_thumbnails.h"
#include "ui/editor/reel/kept_segments.h"
#include "ui/editor/reel/reel_row.h"

namespace core {
class StoryboardStore;
}

namespace ui::editor::detail {

class SelectionFade;

// What a point of the strip falls on: a clip (its kept index and segment) and which part.
struct ClipHit {
  std::int64_t index = 0;
  std::string segmentId;
  ClipPart part = ClipPart::body;
};

// The film strip: a perforation band, the clip lane with one thumbnail clip per kept
// segment (as wide as its share of the cut, at least 8, 2 apart, running past the lane's
// end when the minimums add up to more), and a second band, in a frame. While the store
// shows deleted segments, a hatched mark over each seam that holds any, the clips unmoved
// (deleted_seams.h). Bin segments
// dragged from the reel bin can be dropped on it; the frame turns accent while one is over
// it. Presses and drags reach the reel, which asks clipAt() what lies under the pointer;
// the strip only shows the resize cursor over the edge handles.
//
// Assistive technology sees each clip as a list item.
class SprocketStrip final : public ReelRow, public KeptSegmentItems {
 public:
  SprocketStrip(core::StoryboardStore& store, const SelectionFade& fade, QWidget* parent);

  // Follows the store: asks for the pictures of the clips in view and repaints.
  void sync();
  std::optional<ClipHit> clipAt(QPointF point) const;

  QAccessible::Role listRole() const override { return QAccessible::List; }
  QAccessible::Role itemRole() const override { return QAccessible::ListItem; }
  QRect itemRect(int index) const override;

 protected:
  void paint(QPainter& painter) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QRectF laneBox() const;
  // The lane laid out: the clips in play order and, while the store shows them, the
  // marks of the seams that hold deleted segments.
  struct Lane {
    std::vector<Clip> clips;
    std::vector<QRectF> deleted;
  };
  Lane lane(const std::vector<core::Segment*>& kept) const;
  void setDropHover(bool hover);

  core::StoryboardStore& store_;
  const SelectionFade& fade_;
  ClipThumbnails thumbnails_;
  bool dropHover_ = false;
  int announcedCount_ = -1;
};

}  // namespace ui::editor::detail
