#include "host/desktop/source_thumbnail.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QImage>
#include <QPainter>
#include <QRect>

#include "host/desktop/capture_filter.h"
#include "host/linux/xcb_connection.h"
#include "host/linux/xcb_grab.h"
#include "host/linux/xcb_window_pixmap.h"
#include "host/media/thumbnail_png.h"

namespace host {
namespace {

// Arguments arrive as 64-bit integers; X11 coordinates fit in 16 bits, so clamping to a
// range far outside any screen keeps the arithmetic safe without changing what is seen.
int toCoordinate(std::int64_t value) {
  constexpr std::int64_t kLimit = std::int64_t{1} << 28;
  return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

QRect toRect(const PixelRect& rect) {
  return QRect(toCoordinate(rect.x), toCoordinate(rect.y), toCoordinate(rect.width),
               toCoordinate(rect.height));
}

// What to grab: the source's rectangle in the coordinates of `drawable`, and the part of
// that drawable that holds pixels (of a window on the screen, what lies on the screen).
struct GrabPlan {
  std::uint32_t drawable = 0;
  QRect wanted;
  QRect held;
};

// From the screen as it shows now.
GrabPlan planScreenGrab(const xcb::Connection& connection, const CaptureFilter& filter,
                        const std::optional<RegionRect>& region) {
  const QRect screen = xcb::screenArea(connection);
  GrabPlan plan;
  plan.wanted = toRect(capturedPixels(filter, region));
  if (filter.target == CaptureFilter::Target::display) {
    plan.drawable = connection.root();
    plan.held = screen;
  } else {
    // A window is grabbed from its own pixels, so its coordinates start at its corner.
    const QRect frame = toRect(filter.frame);
    plan.drawable = filter.id;
    plan.held = screen.translated(-frame.topLeft()) & QRect(QPoint(0, 0), frame.size());
  }
  return plan;
}

// From a window's own picture, which holds all of it.
GrabPlan planPictureGrab(const xcb::WindowPixmap& picture, const CaptureFilter& filter,
                         const std::optional<RegionRect>& region) {
  const QRect wanted = toRect(capturedPixels(filter, region));
  return {picture.pixmap(), wanted.translated(picture.area().topLeft()), picture.area()};
}

QImage render(const xcb::Connection& connection, const GrabPlan& plan, const QSize& size) {
  const QRect visible = plan.wanted & plan.held;
  if (visible == plan.wanted && !visible.isEmpty()) {
    return xcb::grabImage(connection, plan.drawable, visible)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  QImage canvas(size, QImage::Format_RGB32);
  canvas.fill(Qt::black);
  if (visible.isEmpty()) return canvas;
  const double scaleX = double(size.width()) / plan.wanted.width();
  const double scaleY = double(size.height()) / plan.wanted.height();
  const QPoint corner(static_cast<int>(std::floor((visible.x() - plan.wanted.x()) * scaleX)),
                      static_cast<int>(std::floor((visible.y() - plan.wanted.y()) * scaleY)));
  const QSize part(std::max(1, static_cast<int>(std::ceil(visible.width() * scaleX))),
                   std::max(1, static_cast<int>(std::ceil(visible.height() * scaleY))));
  QPainter painter(&canvas);
  painter.drawImage(corner, xcb::grabImage(connection, plan.drawable, visible)
                                .scaled(part, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  return canvas;
}

}  // namespace

QSize sourceThumbnailSize(std::int64_t maxWidth, const PointRect& base) {
  const std::int64_t width = std::clamp<std::int64_t>(maxWidth, 1, kMaxSourceThumbnailSide);
  const double height = std::trunc(double(width) * double(base.height) /
                                   double(std::max<std::int64_t>(1, base.width)));
  return QSize(static_cast<int>(width),
               static_cast<int>(std::clamp(height, 1.0, double(kMaxSourceThumbnailSide))));
}

engine::ByteBuffer captureSourceThumbnail(const SourceThumbnailRequest& request) {
  // Windows are not left out: a still shows the screen as the recording would, the
  // camera bubble included.
  const CaptureFilter filter =
      makeCaptureFilter(queryShareableContent(), request.kind, request.id, std::nullopt);
  const PointRect base =
      request.region ? *request.region : pointsOf(filter.frame, filter.pointPixelScale);
  const QSize size = sourceThumbnailSize(request.maxWidth, base);
  // A window as it will be recorded: its own picture, whatever covers it, where the server
  // keeps one.
  if (filter.target == CaptureFilter::Target::window) {
    if (const auto picture = xcb::WindowPixmap::open(filter.id)) {
      const GrabPlan plan = planPictureGrab(*picture, filter, request.region);
      return encodePng(render(picture->connection(), plan, size));
    }
  }
  const xcb::Connection connection = xcb::Connection::open();
  return encodePng(render(connection, planScreenGrab(connection, filter, request.region), size));
}

}  // namespace host
