#pragma once

#include <QMimeData>
#include <QPoint>

#include "core/editor/storyboard_store.h"

namespace ui::editor {

// What a reel bin item carries while it is dragged inside this program: the offered segment,
// and where the press was inside the item, so that a drop knows where the dragged picture's
// left edge lies (the picture keeps the press's offset to the pointer).
class BinSegmentMime : public QMimeData {
 public:
  static constexpr const char* kFormat = "application/x-brevanta-bin-segment";

  BinSegmentMime(core::BinSegment segment, QPoint pressOffset);

  const core::BinSegment& segment() const { return segment_; }
  QPoint pressOffset() const { return pressOffset_; }

  // The bin segment a drag carries, or null for anything else (another program's drag, a
  // file, text).
  static const BinSegmentMime* of(const QMimeData* data);

 private:
  core::BinSegment segment_;
  QPoint pressOffset_;
};

}  // namespace ui::editor
