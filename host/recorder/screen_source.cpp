/*
 * Picks where a recording's pictures come from. A window uses its own picture when the server
 * allows it, and falls back to the screen grabber otherwise.
 */
#include "host/recorder/screen_source.h"

#include <mutex>

#include "base/log.h"

namespace host {

std::unique_ptr<ScreenSource> openScreenSource(const ScreenArea& area, int framesPerSecond) {
  if (area.window) {
    if (auto picture = openWindowPicture(*area.window, framesPerSecond)) return picture;
    // Static, so the warning appears once per process however many recordings fall back.
    static std::once_flag told;
    std::call_once(told, [] {
      base::warningLog("recorder: the X server has no Composite extension; a window is "
                       "recorded as the screen shows it, with whatever covers it");
    });
  }
  return openScreenGrabber(area, framesPerSecond);
}

}  // namespace host
