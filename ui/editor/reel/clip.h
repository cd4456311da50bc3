#pragma once

#include <optional>

#include <QRectF>

#include "core/editor/storyboard_store.h"

class QPainter;
class QPixmap;

namespace ui {
struct EditorPalette;
}

namespace ui::editor::detail {

enum class ClipPart { body, leftHandle, rightHandle };

// One clip of the sprocket strip: a kept segment's box in the clip lane, painted with its
// thumbnail, and the two edge handles that start a trim. The strip makes one per kept
// segment whenever it paints or tests a point; it keeps nothing between.
class Clip {
 public:
  Clip(QRectF box, bool selected) : box_(box), selected_(selected) {}

  const QRectF& box() const { return box_; }
  // What of the clip lies at `point`, if anything. Where the handles of a narrow clip
  // overlap, the right one wins.
  std::optional<ClipPart> partAt(QPointF point) const;
  // The thumbnail scaled to cover the box and cropped (the blank fill without one), the
  // selection frame at `selectedAmount` (0 … 1) and, while selected, the handles.
  void paint(QPainter& painter, const EditorPalette& palette, const QPixmap* thumbnail,
             double selectedAmount) const;

 private:
  QRectF handleBox(core::Edge edge) const;

  QRectF box_;
  bool selected_;
};

}  // namespace ui::editor::detail
