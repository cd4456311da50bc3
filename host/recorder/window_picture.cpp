/*
 * Grabs a window's off-screen pixmap at a fixed rate. FrameSchedule paces the calls to next() on a
 * monotonic clock. On each interval, WindowPicture follows the window, reads its pixels and paints
 * the pointer in. It then hands the pixels out with the interval number and a wall-clock time.
 */
#include <string>
#include <utility>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/time.h>
}

#include "host/linux/xcb_grab.h"
#include "host/linux/xcb_pointer.h"
#include "host/linux/xcb_window_pixmap.h"
#include "host/recorder/screen_source.h"

namespace host {
namespace {

// Frame intervals counted from the opening. A grab that comes late takes the interval it
// falls in; those it overran stay empty, so pictures keep to the clock.
class FrameSchedule {
 public:
  explicit FrameSchedule(int framesPerSecond)
      : framesPerSecond_(framesPerSecond), startUs_(av_gettime_relative()) {}

  // Waits for the next interval to begin and gives its number.
  std::int64_t awaitNext() {
    const std::int64_t now = av_gettime_relative() - startUs_;
    // Early: sleep until this interval starts.
    if (const std::int64_t wait = startOf(next_) - now; wait > 0) {
      av_usleep(static_cast<unsigned>(wait));
    } else if (now >= startOf(next_ + 1)) {
      // More than a whole interval late: jump to the interval that now falls in, leaving the
      // missed ones empty. At 30 fps, now 100,000 µs gives interval 3.
      next_ = now * framesPerSecond_ / 1'000'000;
    }
    return next_++;
  }

 private:
  std::int64_t startOf(std::int64_t interval) const {
    // Integer microseconds, rounded down: at 30 fps, interval 1 starts at 33,333.
    return interval * 1'000'000 / framesPerSecond_;
  }

  const int framesPerSecond_;
  const std::int64_t startUs_;
  std::int64_t next_ = 0;
};

class WindowPicture final : public ScreenSource {
 public:
  WindowPicture(std::unique_ptr<xcb::WindowPixmap> pixmap, int framesPerSecond)
      : pixmap_(std::move(pixmap)),
        reader_(pixmap_->connection()),
        pointer_(pixmap_->connection()),
        schedule_(framesPerSecond) {}

  std::optional<ScreenPicture> next() override {
    const std::int64_t interval = schedule_.awaitNext();
    // follow() failing means the window is gone.
    if (!pixmap_->follow()) throw CapturedWindowGone();
    // Stamped on av_gettime's wall clock, as ScreenPicture's timeUs needs, not the schedule's
    // monotonic clock.
    const std::int64_t timeUs = av_gettime();
    const xcb::PixelView pixels = reader_.read(pixmap_->pixmap(), pixmap_->area());
    // Nothing was read, so this interval brings no picture. Its number is still used up.
    if (pixels.data == nullptr) return std::nullopt;
    pointer_.paint(pixmap_->window(), pixels);
    return ScreenPicture{pixels.data, pixels.bytesPerLine, pixels.size.width(),
                         pixels.size.height(), AV_PIX_FMT_BGR0, interval, timeUs};
  }

 private:
  // Declared first because reader_ and pointer_ are built from its connection.
  std::unique_ptr<xcb::WindowPixmap> pixmap_;
  xcb::ImageReader reader_;
  xcb::PointerPainter pointer_;
  FrameSchedule schedule_;
};

}  // namespace

std::unique_ptr<ScreenSource> openWindowPicture(std::uint32_t window, int framesPerSecond) {
  std::unique_ptr<xcb::WindowPixmap> pixmap = xcb::WindowPixmap::open(window);
  if (!pixmap) return nullptr;
  return std::make_unique<WindowPicture>(std::move(pixmap), framesPerSecond);
}

}  // namespace host
