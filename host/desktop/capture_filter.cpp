/*
 * Turns a chosen display, region or window into what the grabber reads and how large the output
 * is. makeCaptureFilter looks the target up in the current ShareableContent, throwing a
 * CaptureError when it is gone; for a display or region it also lists the program's own windows to
 * leave out, keeping the camera bubble when asked. planCapture then takes that filter and an
 * optional region in points and yields the root-window pixels to grab and the output pixel size.
 * For a display or region it cuts the wanted area down to what lies on some display.
 */
#include "host/desktop/capture_filter.h"

#include <algorithm>

#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"

namespace host {
namespace {

// The overlap of two rectangles, nothing when they do not overlap (an empty or negative
// size overlaps nothing). The values come from pixelsOf, which limits them, or from the X
// server, far below the 64-bit limits, so the sums cannot overflow.
std::optional<PixelRect> overlap(const PixelRect& a, const PixelRect& b) {
  const std::int64_t left = std::max(a.x, b.x);
  const std::int64_t top = std::max(a.y, b.y);
  const std::int64_t right = std::min(a.x + a.width, b.x + b.width);
  const std::int64_t bottom = std::min(a.y + a.height, b.y + b.height);
  // Rectangles that only touch, such as a.x + a.width == b.x, give right == left and so no
  // overlap.
  if (right <= left || bottom <= top) return std::nullopt;
  return PixelRect{left, top, right - left, bottom - top};
}

// The smallest rectangle that holds both.
PixelRect unite(const PixelRect& a, const PixelRect& b) {
  const std::int64_t left = std::min(a.x, b.x);
  const std::int64_t top = std::min(a.y, b.y);
  const std::int64_t right = std::max(a.x + a.width, b.x + b.width);
  const std::int64_t bottom = std::max(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

bool isOwn(const ShareableWindow& window, std::optional<std::string_view> ownClass) {
  // Own only when both sides agree: both absent, or both present and equal; a window with an owner
  // is never own when no class is given.
  if (!window.owner || !ownClass) return !window.owner && !ownClass;
  return *window.owner == *ownClass;
}

}  // namespace

CaptureFilter makeCaptureFilter(const ShareableContent& content, std::string_view kind,
                                std::int64_t id, std::optional<std::int64_t> cameraBubbleToKeep,
                                std::optional<std::string_view> ownClass) {
  CaptureFilter filter;
  filter.pointPixelScale = static_cast<float>(content.pointPixelScale);
  // A region is grabbed from its display, so its `id` names a display.
  if (kind == "display" || kind == "region") {
    const auto display = std::find_if(content.displays.begin(), content.displays.end(),
                                      [id](const auto& d) { return std::int64_t(d.id) == id; });
    if (display == content.displays.end()) {
      throw CaptureError(std::string(messages::kDisplayNoLongerAvailable));
    }
    filter.target = CaptureFilter::Target::display;
    filter.id = display->id;
    filter.frame = display->frame;
    for (const ShareableWindow& window : content.windows) {
      // Only a window whose id equals the given bubble id stays in the picture; without that id
      // every own window is excluded.
      const bool kept = cameraBubbleToKeep && std::int64_t(window.id) == *cameraBubbleToKeep;
      if (isOwn(window, ownClass) && !kept) filter.excludedWindows.push_back(window.id);
    }
    return filter;
  }
  const auto window = std::find_if(content.windows.begin(), content.windows.end(),
                                   [id](const auto& w) { return std::int64_t(w.id) == id; });
  if (window == content.windows.end()) {
    throw CaptureError(std::string(messages::kWindowNoLongerAvailable));
  }
  filter.target = CaptureFilter::Target::window;
  filter.id = window->id;
  filter.frame = window->frame;
  return filter;
}

PixelSize outputPixelSize(const CaptureFilter& filter, const std::optional<PointRect>& region,
                          double longestEdge) {
  const double scale = static_cast<double>(filter.pointPixelScale);
  if (region) {
    return pixelSizeFor(double(region->width), double(region->height), scale, longestEdge);
  }
  // The frame is in pixels already: its points times the scale.
  return pixelSizeFor(double(filter.frame.width), double(filter.frame.height), 1.0, longestEdge);
}

// Display frames lie in root-window coordinates, so a region is offset by the display's origin; a
// window's own pixels start at 0, 0.
PixelRect capturedPixels(const CaptureFilter& filter, const std::optional<PointRect>& region) {
  const bool display = filter.target == CaptureFilter::Target::display;
  const PixelRect origin{display ? filter.frame.x : 0, display ? filter.frame.y : 0,
                         filter.frame.width, filter.frame.height};
  if (!region) return origin;
  // For example, a display at x 1920 and a region at x 100 with scale 2 gives part.x 200, so the
  // grab starts at root x 2120.
  const PixelRect part = pixelsOf(*region, static_cast<double>(filter.pointPixelScale));
  return {origin.x + part.x, origin.y + part.y, part.width, part.height};
}

std::optional<PixelRect> partOnDisplays(const PixelRect& area,
                                        const std::vector<ShareableDisplay>& displays) {
  std::optional<PixelRect> bounds;
  for (const ShareableDisplay& display : displays) {
    if (const std::optional<PixelRect> part = overlap(area, display.frame)) {
      // The bounding box of all overlaps, so a region spanning two displays becomes one rectangle.
      bounds = bounds ? unite(*bounds, *part) : *part;
    }
  }
  return bounds;
}

CapturePlan planCapture(const CaptureFilter& filter, const std::optional<PointRect>& region,
                        const std::vector<ShareableDisplay>& displays, double longestEdge) {
  // A window target takes its whole frame; only display and region captures are checked against
  // the displays.
  if (filter.target == CaptureFilter::Target::window) {
    return {capturedPixels(filter, std::nullopt), outputPixelSize(filter, region, longestEdge)};
  }
  const PixelRect wanted = capturedPixels(filter, region);
  // The grabber reads the root window only; what lies beyond every display is not there to
  // be read.
  const std::optional<PixelRect> onScreen = partOnDisplays(wanted, displays);
  if (!onScreen) throw CaptureError(std::string(messages::kRegionOffScreen));
  // The scale is 1.0 because onScreen is already in pixels, and the output size follows the part
  // actually grabbed, not the requested region.
  return {*onScreen, pixelSizeFor(double(onScreen->width), double(onScreen->height), 1.0,
                                  longestEdge)};
}

}  // namespace host
