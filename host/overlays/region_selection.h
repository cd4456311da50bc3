#pragma once

#include <cstdint>
#include <optional>

#include <QPointF>
#include <QRectF>

#include "host/contract/capture_services.h"

// The rectangle the user drags on the region picker's sheet, in points of the sheet, which
// covers one display exactly (origin at the display's top left).
namespace host {

// A smaller drag, in either direction, counts as a cancel.
inline constexpr double kMinimumRegionSide = 40;

class RegionSelection {
 public:
  void begin(const QPointF& point);
  // Ignored without a begin.
  void drag(const QPointF& point);
  // The spanned rectangle, or nothing without a begin; the selection is empty afterwards.
  std::optional<QRectF> end();

  // The rectangle to draw while dragging: the smaller coordinates as its top left, the
  // absolute differences as its size.
  std::optional<QRectF> rect() const;

 private:
  std::optional<QPointF> start_;
  std::optional<QPointF> current_;
};

// The answer for a finished drag on the display `displayId`: every value truncated toward
// zero; nothing when there is no rectangle or it is narrower or lower than the minimum.
std::optional<PickedRegion> pickedRegion(const std::optional<QRectF>& rect,
                                         std::int64_t displayId);

}  // namespace host
