#pragma once

#include <memory>

namespace core {
class CaptureChannel;
}

// The screens that set the main window's size.
namespace ui {

enum class Surface { palette, storyboard, library, settings };

// Sizes in points (Qt's device-independent pixels).
struct SurfaceSize {
  int width = 0;
  int height = 0;
  int minWidth = 0;
  int minHeight = 0;
  bool operator==(const SurfaceSize&) const = default;
};

// palette 420 × 640 (at least 380 × 540), storyboard 1100 × 740 (900 × 620), library
// 980 × 700 (760 × 540), settings 640 × 700 (560 × 560).
SurfaceSize surfaceSize(Surface surface);

// Asks the host to size the main window for `surface` ("setWindow") without waiting for
// the answer. A failure leaves the window as it is; nothing is shown and nothing retried.
void resizeFor(std::shared_ptr<core::CaptureChannel> capture, Surface surface);
// The same for a size of its own.
void resizeTo(std::shared_ptr<core::CaptureChannel> capture, SurfaceSize size);

}  // namespace ui
