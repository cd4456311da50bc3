/*
 * Turns an edge trim's pointer travel into whole-millisecond steps at a scale fixed when the drag
 * starts.
 */
#include "ui/editor/reel/trim_drag.h"

#include "base/numbers.h"

namespace ui::editor::detail {

bool TrimDrag::start(std::int64_t totalMs, double width) {
  if (totalMs == 0 || !(width > 0)) return false;
  msPerPx = static_cast<double>(totalMs) / width;
  dragPx = 0;
  appliedMs = 0;
  return true;
}

std::int64_t TrimDrag::update(double dx) {
  dragPx += dx;
  const std::int64_t ms = base::roundToInt(dragPx * msPerPx);
  // Sending only the difference keeps the sum of all steps sent equal to the rounded total travel,
  // so rounding errors never pile up.
  const std::int64_t delta = ms - appliedMs;
  appliedMs = ms;
  return delta;
}

}  // namespace ui::editor::detail
