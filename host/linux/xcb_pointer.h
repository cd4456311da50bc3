#pragma once

#include <cstdint>

#include "host/linux/xcb_grab.h"

namespace host::xcb {

class Connection;

// Draws the pointer into grabbed pictures as the screen shows it: its current image
// (XFixes), blended where it is translucent. Borrows `connection`; one thread at a time.
class PointerPainter {
 public:
  explicit PointerPainter(const Connection& connection);

  // Draws the pointer into `pixels`, which show `window` from its top-left corner, when
  // it is over them. Nothing without the XFixes extension.
  void paint(std::uint32_t window, const PixelView& pixels) const;

 private:
  const Connection& connection_;
  bool available_ = false;
};

}  // namespace host::xcb
