#pragma once

#include "host/contract/window_resize.h"

namespace host {

// What the capture bridge asks of the main window: the size of the interface's surface
// ("setWindow") and bringing it forward (the tray's "show" entry). Main thread only.
class WindowControl {
 public:
  virtual ~WindowControl() = default;
  // The minimum frame size first, then the frame for the content size, top edge kept and
  // fitted into the screen's available area.
  virtual void applySurface(const SurfaceSize& size) = 0;
  // Restores the window when minimised, raises it and makes it the active window.
  virtual void bringToFront() = 0;
};

}  // namespace host
