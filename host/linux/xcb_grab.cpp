#include "host/linux/xcb_grab.h"

#include <cstring>
#include <optional>
#include <string>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"
#include "host/linux/xcb_connection.h"

namespace host::xcb {
namespace {

constexpr int kBytesPerPixel = 4;

// A private System V shared memory segment, detached and removed when done.
struct SharedSegment {
  int id = -1;
  void* address = nullptr;
  ~SharedSegment() {
    if (address != nullptr) ::shmdt(address);
    if (id >= 0) ::shmctl(id, IPC_RMID, nullptr);
  }
};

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

QImage copyPixels(const std::uint8_t* data, const QSize& size) {
  QImage image(size, QImage::Format_RGB32);
  const auto rowBytes = static_cast<std::size_t>(size.width()) * kBytesPerPixel;
  for (int row = 0; row < size.height(); ++row) {
    std::memcpy(image.scanLine(row), data + row * rowBytes, rowBytes);
  }
  return image;
}

// Nothing when shared memory cannot be used (no extension, a remote server, no segment).
std::optional<QImage> grabShared(xcb_connection_t* c, std::uint32_t drawable, const QRect& area) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shm_id);
  if (extension == nullptr || extension->present == 0) return std::nullopt;
  const auto bytes = static_cast<std::size_t>(area.width()) * area.height() * kBytesPerPixel;
  SharedSegment segment;
  segment.id = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment.id < 0) return std::nullopt;
  void* address = ::shmat(segment.id, nullptr, SHM_RDONLY);
  if (address == reinterpret_cast<void*>(-1)) return std::nullopt;
  segment.address = address;

  const xcb_shm_seg_t attached = xcb_generate_id(c);
  if (Reply<xcb_generic_error_t> refused(
          xcb_request_check(c, xcb_shm_attach_checked(c, attached, segment.id, 0)));
      refused) {
    return std::nullopt;
  }
  const Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
      c,
      xcb_shm_get_image(c, drawable, static_cast<std::int16_t>(area.x()),
                        static_cast<std::int16_t>(area.y()), static_cast<std::uint16_t>(area.width()),
                        static_cast<std::uint16_t>(area.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                        attached, 0),
      nullptr));
  xcb_shm_detach(c, attached);
  // A refused request is asked again over the connection, which reports the error.
  if (!reply) return std::nullopt;
  return copyPixels(static_cast<const std::uint8_t*>(segment.address), area.size());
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
  const auto expected = static_cast<std::size_t>(area.width()) * area.height() * kBytesPerPixel;
  if (static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) < expected) {
    throw CaptureError(std::string(messages::kUnsupportedScreenFormat));
  }
  return copyPixels(xcb_get_image_data(reply.get()), area.size());
}

}  // namespace

QRect screenArea(const Connection& connection) {
  const Reply<xcb_get_geometry_reply_t> root(xcb_get_geometry_reply(
      connection.get(), xcb_get_geometry(connection.get(), connection.root()), nullptr));
  if (!root) return {};
  return QRect(0, 0, root->width, root->height);
}

QImage grabImage(const Connection& connection, std::uint32_t drawable, const QRect& area) {
  xcb_connection_t* c = connection.get();
  checkPixelFormat(c, drawable);
  if (std::optional<QImage> image = grabShared(c, drawable, area)) return std::move(*image);
  return grabPlain(c, drawable, area);
}

}  // namespace host::xcb
