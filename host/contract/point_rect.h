#pragma once

#include <cstdint>

namespace host {

// A rectangle in points; on X11 a point is a pixel of the root window.
struct PointRect {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool operator==(const PointRect&) const = default;
};

}  // namespace host
