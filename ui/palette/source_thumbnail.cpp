#include "ui/palette/source_thumbnail.h"

#include <algorithm>

#include <QPainter>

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
  const QSizeF size = picture.size();  // in the picture's own pixels, as drawPixmap cuts
  const qreal scale = std::max(area.width() / size.width(), area.height() / size.height());
  const QSizeF shown(area.width() / scale, area.height() / scale);
  const QRectF source(QPointF((size.width() - shown.width()) / 2,
                              (size.height() - shown.height()) / 2),
                      shown);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(area, picture, source);
  painter.restore();
}

}  // namespace ui::palette::detail
