/*
 * Draws the mouse pointer into captured pixels. The constructor checks for XFixes once. paint()
 * asks for the pointer's position relative to a window and for the cursor image, then blends the
 * clipped cursor into the view at that position less the hotspot.
 */
#include "host/linux/xcb_pointer.h"

#include <algorithm>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include "host/linux/xcb_connection.h"

namespace host::xcb {
namespace {

// The pointer's pixels come with their colour already multiplied by their opacity.
void blend(std::uint32_t pointer, std::uint8_t* pixel) {
  const unsigned opacity = pointer >> 24;
  if (opacity == 0) return;
  for (int channel = 0; channel < 3; ++channel) {
    const unsigned colour = (pointer >> (8 * channel)) & 0xff;
    // With premultiplied colour the result is colour + below*(255-a)/255. For example, half-opaque
    // white (a=128, colour=128) over 200 gives 128 + (200*127+127)/255 = 128 + 100 = 228.
    const unsigned below = (pixel[channel] * (255 - opacity) + 127) / 255;
    pixel[channel] = static_cast<std::uint8_t>(colour + below);
  }
}

}  // namespace

PointerPainter::PointerPainter(const Connection& connection) : connection_(connection) {
  xcb_connection_t* c = connection.get();
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xfixes_id);
  if (extension == nullptr || extension->present == 0) return;
  // The server answers no other request of the extension before the client's version.
  const Reply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
      c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
      nullptr));
  available_ = version && version->major_version >= 1;
}

void PointerPainter::paint(std::uint32_t window, const PixelView& pixels) const {
  if (!available_ || pixels.data == nullptr) return;
  xcb_connection_t* c = connection_.get();
  // Both requests are sent before either reply is awaited, so the two round trips overlap.
  const auto whereCookie = xcb_query_pointer(c, window);
  const auto imageCookie = xcb_xfixes_get_cursor_image(c);
  const Reply<xcb_query_pointer_reply_t> where(xcb_query_pointer_reply(c, whereCookie, nullptr));
  const Reply<xcb_xfixes_get_cursor_image_reply_t> image(
      xcb_xfixes_get_cursor_image_reply(c, imageCookie, nullptr));
  // same_screen is 0 when the pointer is on another screen, where the window-relative coordinates
  // are zero.
  if (!where || !image || where->same_screen == 0) return;
  const int left = where->win_x - image->xhot;
  const int top = where->win_y - image->yhot;
  const std::uint32_t* pointer = xcb_xfixes_get_cursor_image_cursor_image(image.get());
  // The cursor is clipped to the view: with top at -5 drawing starts at cursor row 5, and with top
  // 3 rows above the view's bottom it stops after 3 rows.
  const int firstRow = std::max(0, -top);
  const int lastRow = std::min<int>(image->height, pixels.size.height() - top);
  const int firstColumn = std::max(0, -left);
  const int lastColumn = std::min<int>(image->width, pixels.size.width() - left);
  for (int row = firstRow; row < lastRow; ++row) {
    std::uint8_t* line = pixels.data + static_cast<std::ptrdiff_t>(top + row) * pixels.bytesPerLine;
    for (int column = firstColumn; column < lastColumn; ++column) {
      blend(pointer[row * image->width + column], line + (left + column) * 4);
    }
  }
}

}  // namespace host::xcb
