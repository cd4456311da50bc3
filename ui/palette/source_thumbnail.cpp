#include "ui/palette/source_thumbnail.h"

#include <QPainter>

#include "ui/kit/covering_picture.h"

namespace ui::palette::detail {

QPixmap thumbnailPicture(const std::optional<engine::ByteBuffer>& png) {
  QPixmap picture;
  if (png && !png->empty()) {
    picture.loadFromData(png->data(), static_cast<uint>(png->size()), "PNG");
  }
  return picture;
}

void paintThumbnail(QPainter& painter, const QRectF& area, const QPixmap& picture) {
  if (picture.isNull()) {
    painter.fillRect(area, QColor::fromRgba(0x1F000000));
    return;
  }
  paintCovering(painter, area, picture);
}

}  // namespace ui::palette::detail
