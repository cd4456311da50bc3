/*
 * Follows one drag as a start point and a current point, and turns the finished drag into a
 * PickedRegion in whole points.
 */
#include "host/overlays/region_selection.h"

#include <cmath>

namespace host {

void RegionSelection::begin(const QPointF& point) {
  start_ = point;
  current_ = point;
}

void RegionSelection::drag(const QPointF& point) {
  // Moves before a press, or after end, start nothing.
  if (start_) current_ = point;
}

std::optional<QRectF> RegionSelection::end() {
  const std::optional<QRectF> spanned = rect();
  start_.reset();
  current_.reset();
  return spanned;
}

std::optional<QRectF> RegionSelection::rect() const {
  if (!start_ || !current_) return std::nullopt;
  // normalized() orders the corners: a drag from (100,80) to (20,30) gives top left (20,30), size
  // 80×50.
  return QRectF(*start_, *current_).normalized();
}

std::optional<PickedRegion> pickedRegion(const std::optional<QRectF>& rect,
                                         std::int64_t displayId) {
  // A side of 39.9 fails, while exactly 40 passes.
  if (!rect || rect->width() < kMinimumRegionSide || rect->height() < kMinimumRegionSide) {
    return std::nullopt;
  }
  const auto truncated = [](double value) { return static_cast<std::int64_t>(std::trunc(value)); };
  return PickedRegion{displayId, truncated(rect->x()), truncated(rect->y()),
                      truncated(rect->width()), truncated(rect->height())};
}

}  // namespace host
