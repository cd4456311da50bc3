#include "ui/app/surface.h"

#include <utility>

#include <qcoro/qcorotask.h>

#include "base/async.h"
#include "core/channels/capture_channel.h"

namespace ui {

namespace {

QCoro::Task<void> sendWindowSize(std::shared_ptr<core::CaptureChannel> capture,
                                 SurfaceSize size) {
  co_await capture->setWindow(size.width, size.height, size.minWidth, size.minHeight);
}

}  // namespace

SurfaceSize surfaceSize(Surface surface) {
  switch (surface) {
    case Surface::palette:
      return {420, 640, 380, 540};
    case Surface::storyboard:
      return {1100, 740, 900, 620};
    case Surface::library:
      return {980, 700, 760, 540};
    case Surface::settings:
      return {640, 700, 560, 560};
  }
  return {};
}

void resizeFor(std::shared_ptr<core::CaptureChannel> capture, Surface surface) {
  resizeTo(std::move(capture), surfaceSize(surface));
}

void resizeTo(std::shared_ptr<core::CaptureChannel> capture, SurfaceSize size) {
  // The failure only reaches the debug log: the window keeps its size and the navigation
  // goes on.
  base::spawn(sendWindowSize(std::move(capture), size), "window resize");
}

}  // namespace ui
