#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "host/desktop/pixel_size.h"
#include "host/desktop/shareable_content.h"

// What a recording or a source snapshot captures: a display (with our own windows left
// out) or one window alone.
namespace host {

struct CaptureFilter {
  enum class Target { display, window };

  Target target = Target::display;
  std::uint32_t id = 0;  // the display's or the window's identifier
  // The display's or the window's frame in the root window; its content rectangle in
  // points is this divided by pointPixelScale.
  PixelRect frame;
  float pointPixelScale = 1.0f;  // pixels a point
  // Display filters only: our own windows that were on screen when the filter was made.
  // An X server without a compositor of ours cannot hide them, so recordings show them
  // as they are on screen; the list is kept for callers that can.
  std::vector<std::uint32_t> excludedWindows;
};

// "display" and "region" select a display by identifier; any other kind selects a window.
// Own windows (class `ownClass`; a window without a class is ours only when we have none
// either) are left out of a display filter, except `cameraBubbleToKeep`. Throws
// CaptureError "Display no longer available." or "Window no longer available — was it
// closed?".
CaptureFilter makeCaptureFilter(const ShareableContent& content, std::string_view kind,
                                std::int64_t id, std::optional<std::int64_t> cameraBubbleToKeep,
                                std::optional<std::string_view> ownClass = kOwnWindowClass);

// The recorded size: the region (points) when given, else the filter's content, in
// pixels, capped at `longestEdge` (pixelSizeFor).
PixelSize outputPixelSize(const CaptureFilter& filter, const std::optional<PointRect>& region,
                          double longestEdge);

// What a capture of `filter` covers, in pixels: for a display, a rectangle of the root
// window (the display's frame, or the region measured in points from its top-left
// corner); for a window, one of the window's own pixels (all of them, or the region).
PixelRect capturedPixels(const CaptureFilter& filter, const std::optional<PointRect>& region);

// The part of `area` (pixels of the root window) that lies on the displays: the smallest
// rectangle that holds its overlap with each of them. Nothing when it overlaps none, an
// empty or negative area included.
std::optional<PixelRect> partOnDisplays(const PixelRect& area,
                                        const std::vector<ShareableDisplay>& displays);

// What a recording of `filter` grabs and the video's size. A window is grabbed whole, from
// its own pixels; a display, or a region of it, only where it lies on a
// display (a region partly off the screens is recorded at the size of its part on them).
// Throws CaptureError "No part of the region lies on a screen." when nothing of it does.
struct CapturePlan {
  PixelRect pixels;  // in the window's own pixels, or in the root window
  PixelSize size;
};
CapturePlan planCapture(const CaptureFilter& filter, const std::optional<PointRect>& region,
                        const std::vector<ShareableDisplay>& displays, double longestEdge);

}  // namespace host
