#pragma once

#include <cstdint>

namespace host {

// A rectangle in points, the desktop's device-independent unit: the picker's regions, the
// sizes in source labels. A point is `pointPixelScale` pixels (see ShareableContent).
struct PointRect {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool operator==(const PointRect&) const = default;
};

// A rectangle in pixels of the root window, as the X server reports frames and grabs them.
struct PixelRect {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool operator==(const PixelRect&) const = default;
};

// `rect` at `pointPixelScale` pixels a point; each edge is scaled and rounded half away
// from zero, so rectangles that share an edge in points still share it in pixels.
PixelRect pixelsOf(const PointRect& rect, double pointPixelScale);
// The other way, for showing sizes; `pointPixelScale` must be above 0.
PointRect pointsOf(const PixelRect& rect, double pointPixelScale);

}  // namespace host
