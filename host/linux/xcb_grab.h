#pragma once

#include <cstdint>

#include <QImage>
#include <QRect>

namespace host::xcb {

class Connection;

// The root window's rectangle: the whole screen, in root-window pixels.
QRect screenArea(const Connection& connection);

// The pixels of `drawable` (a window or the root window) inside `area`, in the drawable's
// own coordinates, as they are on screen now. `area` must lie within the drawable and on
// the screen. Goes through shared memory when the server offers it, else through the
// connection. Throws CaptureError. The image is QImage::Format_RGB32, `area`'s size.
QImage grabImage(const Connection& connection, std::uint32_t drawable, const QRect& area);

}  // namespace host::xcb
