#include "host/desktop/capture_filter.h"

#include <algorithm>

#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"

namespace host {
namespace {

bool isOwn(const ShareableWindow& window, std::optional<std::string_view> ownClass) {
  if (!window.owner || !ownClass) return !window.owner && !ownClass;
  return *window.owner == *ownClass;
}

}  // namespace

CaptureFilter makeCaptureFilter(const ShareableContent& content, std::string_view kind,
                                std::int64_t id, std::optional<std::int64_t> cameraBubbleToKeep,
                                std::optional<std::string_view> ownClass) {
  CaptureFilter filter;
  if (kind == "display" || kind == "region") {
    const auto display = std::find_if(content.displays.begin(), content.displays.end(),
                                      [id](const auto& d) { return std::int64_t(d.id) == id; });
    if (display == content.displays.end()) {
      throw CaptureError(std::string(messages::kDisplayNoLongerAvailable));
    }
    filter.target = CaptureFilter::Target::display;
    filter.id = display->id;
    filter.contentRect = display->frame;
    for (const ShareableWindow& window : content.windows) {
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
  filter.contentRect = window->frame;
  return filter;
}

PixelSize outputPixelSize(const CaptureFilter& filter, const std::optional<PointRect>& region,
                          double longestEdge) {
  const PointRect& base = region ? *region : filter.contentRect;
  return pixelSizeFor(double(base.width), double(base.height),
                      static_cast<double>(filter.pointPixelScale), longestEdge);
}

}  // namespace host
