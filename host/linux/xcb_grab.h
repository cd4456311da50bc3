#pragma once

#include <cstdint>
#include <memory>

#include <QImage>
#include <QRect>

namespace host::xcb {

class Connection;

// The root window's rectangle: the whole screen, in root-window pixels.
QRect screenArea(const Connection& connection);

// Pixels as QImage::Format_RGB32 lays them out (blue, green, red, unused), borrowed, and
// followed by ff::kReadPadding bytes that FFmpeg's converters may read.
struct PixelView {
  std::uint8_t* data = nullptr;
  int bytesPerLine = 0;
  QSize size;
};

// Reads rectangles of drawables again and again: through one shared memory segment,
// kept from read to read and grown when needed, when the server offers MIT-SHM; else
// through the connection. Borrows `connection`; one thread at a time.
class ImageReader {
 public:
  explicit ImageReader(const Connection& connection);
  ~ImageReader();
  ImageReader(const ImageReader&) = delete;
  ImageReader& operator=(const ImageReader&) = delete;

  // The pixels of `area` of `drawable` (a window, the root window or a pixmap), in the
  // drawable's own coordinates, as they are now; `area` must lie within the drawable (and
  // on the screen, for a window); an empty one reads nothing. The view stays valid, and
  // may be written, until the next read. Throws CaptureError when the drawable is gone, holds other than 24- or 32-bit
  // colour, or cannot be read.
  PixelView read(std::uint32_t drawable, const QRect& area);

 private:
  class Segment;

  const Connection& connection_;
  std::uint32_t checkedDrawable_ = 0;  // the last drawable whose pixel format was checked
  std::unique_ptr<Segment> segment_;   // none without MIT-SHM, or when it failed
  bool sharedMemory_ = true;           // cleared once shared memory cannot be had
  QImage plain_;                       // what a read through the connection returns
};

// One read of `area` of `drawable` (as ImageReader::read), copied. The image is
// QImage::Format_RGB32 of `area`'s size.
QImage grabImage(const Connection& connection, std::uint32_t drawable, const QRect& area);

}  // namespace host::xcb
