#include "host/contract/point_rect.h"

#include <algorithm>

#include "base/numbers.h"

namespace host {
namespace {

// Far beyond any screen, and small enough that no sum or product below overflows.
constexpr std::int64_t kCoordinateLimit = std::int64_t{1} << 40;

std::int64_t limited(std::int64_t value) {
  return std::clamp(value, -kCoordinateLimit, kCoordinateLimit);
}

std::int64_t scaled(std::int64_t value, double factor) {
  return base::roundToInt(static_cast<double>(value) * factor);
}

// Scales the edges rather than the origin and the size, so rounding never makes a gap or
// an overlap between neighbours.
template <typename To, typename From>
To scaledRect(const From& rect, double factor) {
  const std::int64_t left = limited(rect.x);
  const std::int64_t top = limited(rect.y);
  const std::int64_t right = left + limited(rect.width);
  const std::int64_t bottom = top + limited(rect.height);
  return To{scaled(left, factor), scaled(top, factor),
            scaled(right, factor) - scaled(left, factor),
            scaled(bottom, factor) - scaled(top, factor)};
}

}  // namespace

PixelRect pixelsOf(const PointRect& rect, double pointPixelScale) {
  return scaledRect<PixelRect>(rect, pointPixelScale);
}

PointRect pointsOf(const PixelRect& rect, double pointPixelScale) {
  return scaledRect<PointRect>(rect, 1.0 / pointPixelScale);
}

}  // namespace host
