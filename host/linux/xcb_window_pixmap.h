#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include <QRect>
#include <QSize>

#include "host/linux/xcb_connection.h"

namespace host::xcb {

// One window's own picture, which the server keeps whole off screen even where other
// windows cover it (the Composite extension with automatic redirection: the server still
// puts the window on screen itself, so no compositing manager is needed). Owns a
// connection of its own and reads all of its events; the redirection and the picture end
// with it. One thread at a time.
class WindowPixmap {
 public:
  // Long enough for a busy program; one that never draws leaves black where it was covered.
  static constexpr std::chrono::milliseconds kRepaintWait{250};

  // Null when the server cannot keep windows off screen (no Composite 0.2). Throws
  // CaptureError "Window no longer available — was it closed?" when the window is gone or
  // not on screen. What other windows covered was never kept: the window's program draws
  // it once the window is redirected, and open() waits for that, at most kRepaintWait.
  static std::unique_ptr<WindowPixmap> open(std::uint32_t window);

  // Follows what happened to the window since the last call: after a resize, or after it
  // was mapped again, its picture is named anew; while it is not on screen the last one
  // stays. False once the window has been destroyed.
  bool follow();

  const Connection& connection() const { return connection_; }
  std::uint32_t window() const { return window_; }
  // The drawable that holds the window's picture, and where in it the window lies (its
  // border, if any, around it).
  std::uint32_t pixmap() const { return pixmap_; }
  QRect area() const { return area_; }

 private:
  WindowPixmap(Connection connection, std::uint32_t window, int border)
      : connection_(std::move(connection)), window_(window), border_(border) {}
  // Names the window's current picture; false while the window is not on screen.
  bool name();
  void handle(const Event& event);

  Connection connection_;
  const std::uint32_t window_;
  int border_ = 0;  // the window's border width, pixels
  std::uint32_t pixmap_ = 0;
  QRect area_;
  bool renamePending_ = false;  // resized or mapped since the picture was named
  bool destroyed_ = false;
};

}  // namespace host::xcb
