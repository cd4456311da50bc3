#pragma once

#include <string>

#include "core/editor/storyboard_store.h"

namespace ui::editor::detail {

enum class DragPhase { start, update, end };

// One step of a trim drag on a clip's edge handle.
struct EdgeDragEvent {
  DragPhase phase = DragPhase::start;
  std::string segmentId;
  core::Edge edge = core::Edge::left;  // left moves the segment's in point, right its out point
  double dx = 0;  // pointer movement since the last step, pixels; 0 for start and end
};

}  // namespace ui::editor::detail
