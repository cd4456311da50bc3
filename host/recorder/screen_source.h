#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"
#include "host/recorder/recorder_device_input.h"

// Where a recording's pictures come from: the screen grabber over a rectangle of the
// screen, or a window's own picture. Opening blocks (round trips to the X server), so it
// runs off the main thread; an opened source is then read by one thread.
namespace host {

// One grab, borrowed from its source until the next.
struct ScreenPicture {
  // Followed by ff::kReadPadding bytes that may be read: swscale reads past the end.
  const std::uint8_t* pixels = nullptr;
  int bytesPerLine = 0;
  int width = 0;   // pixels
  int height = 0;
  int pixelFormat = 0;        // an AVPixelFormat
  std::int64_t interval = 0;  // the frame interval it belongs to, counted from the opening
  std::int64_t timeUs = 0;    // when it was grabbed, on av_gettime's clock
};

// What next() throws once the recorded window has been destroyed.
class CapturedWindowGone : public CaptureError {
 public:
  CapturedWindowGone() : CaptureError(std::string(messages::kWindowNoLongerAvailable)) {}
};

class ScreenSource {
 public:
  virtual ~ScreenSource() = default;

  // Waits for the next frame interval and grabs it; nothing when that interval brought
  // no picture. Throws, with a readable text, when capture cannot go on (the window was
  // closed, the server went away).
  virtual std::optional<ScreenPicture> next() = 0;
};

// The screen grabber of libavdevice (x11grab) over `area`: a rectangle of the root
// window, or a window as the screen shows it, other windows over it included. Throws
// ff::Error.
std::unique_ptr<ScreenSource> openScreenGrabber(const ScreenArea& area, int framesPerSecond);

// `window`'s own picture, whole whatever covers it, followed when the window is resized
// (the pictures then change size), moved, or taken off screen and back (the last picture
// stays meanwhile); the pointer is drawn in. Null when the X server cannot keep windows
// off screen. Throws CaptureError "Window no longer available — was it closed?" when the
// window is gone already; next() throws CapturedWindowGone once it is destroyed.
std::unique_ptr<ScreenSource> openWindowPicture(std::uint32_t window, int framesPerSecond);

// A window through its own picture where the server allows it, else through the grabber
// (saying so once in the log); a rectangle through the grabber. `framesPerSecond` is at
// least 1.
std::unique_ptr<ScreenSource> openScreenSource(const ScreenArea& area, int framesPerSecond);

}  // namespace host
