/*
 * Reads pixels of X drawables as packed 32-bit little-endian RGB32 rows. ImageReader::read checks
 * a drawable's pixel format whenever the drawable changes. It then tries a MIT-SHM segment that it
 * keeps and grows, and otherwise falls back to a GetImage request whose rows it copies into a
 * padded QImage it holds. Both paths return a PixelView into memory the reader owns until the next
 * read. grabImage copies one read, and screenArea asks for the root window's size.
 */
#include "host/linux/xcb_grab.h"

#include <cstring>
#include <string>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"
#include "host/linux/ff_image.h"
#include "host/linux/xcb_connection.h"

namespace host::xcb {
namespace {

constexpr int kBytesPerPixel = 4;

// The bits per pixel the server stores for `depth`, from its pixmap formats; 0 when the depth is
// not listed, which checkPixelFormat rejects because it is not 32.
int bitsPerPixel(xcb_connection_t* c, std::uint8_t depth) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const xcb_format_t* formats = xcb_setup_pixmap_formats(setup);
  for (int i = 0; i < xcb_setup_pixmap_formats_length(setup); ++i) {
    if (formats[i].depth == depth) return formats[i].bits_per_pixel;
  }
  return 0;
}

// Only 24- and 32-bit colour in 32-bit little-endian pixels is read; that is every
// desktop of today, and it is what QImage::Format_RGB32 holds.
void checkPixelFormat(xcb_connection_t* c, std::uint32_t drawable) {
  const Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, drawable), nullptr));
  if (!geometry) throw CaptureError(std::string(messages::kWindowNoLongerAvailable));
  const bool colour = geometry->depth == 24 || geometry->depth == 32;
  if (!colour || bitsPerPixel(c, geometry->depth) != 32 ||
      xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
    throw CaptureError(std::string(messages::kUnsupportedScreenFormat));
  }
}

// Packed RGB32 size of `area`: 1920x1080 gives 1920*1080*4 = 8294400 bytes. The width is widened
// to size_t first so the product is not computed in int.
std::size_t bytesOf(const QRect& area) {
  return static_cast<std::size_t>(area.width()) * area.height() * kBytesPerPixel;
}

QImage grabPlain(xcb_connection_t* c, std::uint32_t drawable, const QRect& area) {
  xcb_generic_error_t* rawError = nullptr;
  const Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<std::int16_t>(area.x()),
                    static_cast<std::int16_t>(area.y()), static_cast<std::uint16_t>(area.width()),
                    static_cast<std::uint16_t>(area.height()), ~0u),
      &rawError));
  const Reply<xcb_generic_error_t> error(rawError);
  if (!reply) throw CaptureError(messages::screenGrabFailed(error ? error->error_code : 0));
  // A reply shorter than the packed area would make the row copies below read past its end.
  if (static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) < bytesOf(area)) {
    throw CaptureError(std::string(messages::kUnsupportedScreenFormat));
  }
  // Rows of the padded image may be wider than rowBytes, so each packed source row is copied onto
  // its own scan line.
  QImage image = ff::paddedImage(area.size());
  if (image.isNull()) throw CaptureError(messages::screenGrabFailed(0));
  const auto rowBytes = static_cast<std::size_t>(area.width()) * kBytesPerPixel;
  for (int row = 0; row < area.height(); ++row) {
    std::memcpy(image.scanLine(row), xcb_get_image_data(reply.get()) + row * rowBytes, rowBytes);
  }
  return image;
}

}  // namespace

// A private System V segment that the server has attached as well. It is marked for
// removal as soon as both sides hold it, so that nothing outlives the program.
class ImageReader::Segment {
 public:
  // Null when shared memory cannot be used (no extension, a remote server, no segment).
  static std::unique_ptr<Segment> attach(xcb_connection_t* c, std::size_t bytes) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shm_id);
    if (extension == nullptr || extension->present == 0) return nullptr;
    // The caller's size already includes ff::kReadPadding; IPC_PRIVATE with mode 0600 creates a
    // new segment that only this user can attach.
    const int id = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return nullptr;
    void* address = ::shmat(id, nullptr, 0);
    const xcb_shm_seg_t seg = xcb_generate_id(c);
    const bool mapped = address != reinterpret_cast<void*>(-1);
    const bool shared =
        mapped && !Reply<xcb_generic_error_t>(
                      xcb_request_check(c, xcb_shm_attach_checked(c, seg, id, 0)));
    ::shmctl(id, IPC_RMID, nullptr);
    if (!shared) {
      if (mapped) ::shmdt(address);
      return nullptr;
    }
    return std::unique_ptr<Segment>(
        new Segment(c, seg, static_cast<std::uint8_t*>(address), bytes));
  }
  ~Segment() {
    // The server's detach is sent and flushed before this process unmaps the memory.
    xcb_shm_detach(c_, seg_);
    xcb_flush(c_);
    ::shmdt(address_);
  }

  std::size_t bytes() const { return bytes_; }
  std::uint8_t* address() const { return address_; }

  // False when the server refused; the reason is asked again over the connection.
  bool getImage(std::uint32_t drawable, const QRect& area) const {
    return Reply<xcb_shm_get_image_reply_t>(xcb_shm_get_image_reply(
               c_,
               xcb_shm_get_image(c_, drawable, static_cast<std::int16_t>(area.x()),
                                 static_cast<std::int16_t>(area.y()),
                                 static_cast<std::uint16_t>(area.width()),
                                 static_cast<std::uint16_t>(area.height()), ~0u,
                                 XCB_IMAGE_FORMAT_Z_PIXMAP, seg_, 0),
               nullptr)) != nullptr;
  }

 private:
  Segment(xcb_connection_t* c, xcb_shm_seg_t seg, std::uint8_t* address, std::size_t bytes)
      : c_(c), seg_(seg), address_(address), bytes_(bytes) {}

  xcb_connection_t* c_;
  xcb_shm_seg_t seg_;
  std::uint8_t* address_;
  std::size_t bytes_;
};

ImageReader::ImageReader(const Connection& connection) : connection_(connection) {}

ImageReader::~ImageReader() = default;

PixelView ImageReader::read(std::uint32_t drawable, const QRect& area) {
  if (area.isEmpty()) return {};
  xcb_connection_t* c = connection_.get();
  // The format check costs a round trip, so it runs only when the drawable differs from the last
  // one checked.
  if (drawable != checkedDrawable_) {
    checkPixelFormat(c, drawable);
    checkedDrawable_ = drawable;
  }
  const std::size_t readable = bytesOf(area) + ff::kReadPadding;
  // A missing or too small segment is replaced by one of exactly this size. Once attaching fails,
  // sharedMemory_ stays false and later reads go through the connection.
  if (sharedMemory_ && (!segment_ || segment_->bytes() < readable)) {
    segment_.reset();
    segment_ = Segment::attach(c, readable);
    sharedMemory_ = segment_ != nullptr;
  }
  if (segment_ && segment_->getImage(drawable, area)) {
    // Shared-memory rows are packed: bytesPerLine is the width times 4.
    return {segment_->address(), area.width() * kBytesPerPixel, area.size()};
  }
  plain_ = grabPlain(c, drawable, area);
  return {plain_.bits(), static_cast<int>(plain_.bytesPerLine()), plain_.size()};
}

QRect screenArea(const Connection& connection) {
  const Reply<xcb_get_geometry_reply_t> root(xcb_get_geometry_reply(
      connection.get(), xcb_get_geometry(connection.get(), connection.root()), nullptr));
  if (!root) return {};
  return QRect(0, 0, root->width, root->height);
}

QImage grabImage(const Connection& connection, std::uint32_t drawable, const QRect& area) {
  ImageReader reader(connection);
  const PixelView pixels = reader.read(drawable, area);
  if (pixels.data == nullptr) return {};
  // The QImage wraps the reader's memory, which goes away with `reader` on return, so copy() takes
  // the pixels out first.
  return QImage(pixels.data, pixels.size.width(), pixels.size.height(), pixels.bytesPerLine,
                QImage::Format_RGB32)
      .copy();
}

}  // namespace host::xcb
