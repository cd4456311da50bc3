#pragma once

#include <cstdint>

namespace ui::editor::detail {

// The scale of a running edge trim. The scale is fixed when the drag starts, so the edge
// follows the pointer at a steady rate while the clips lay out anew under it; only whole
// milliseconds are sent, and always as the difference to what was sent before, so rounding
// never adds up.
struct TrimDrag {
  double msPerPx = 0.0;   // the cut's duration over the reel's width at the start
  double dragPx = 0.0;    // pointer movement since the start, pixels
  std::int64_t appliedMs = 0;  // the part of that movement already sent

  // Fixes the scale for a reel `width` wide showing a cut of `totalMs`. False, with nothing
  // changed, for an empty cut or a reel without width: such a drag is not started.
  bool start(std::int64_t totalMs, double width);
  // Adds `dx` pixels of movement and gives the milliseconds to send now: 0 when the
  // movement has not yet reached the next whole millisecond.
  std::int64_t update(double dx);
};

}  // namespace ui::editor::detail
