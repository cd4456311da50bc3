/*
 * Paints a pixmap scaled to fill a rectangle, cut evenly where it overflows, or a faint fill in
 * place of a null pixmap.
 */
#include "ui/kit/covering_picture.h"

#include <algorithm>

#include "ui/kit/appearance.h"

namespace ui {
namespace {

constexpr qreal kMissingPictureOpacity = 0.12;

}  // namespace

void paintCovering(QPainter& painter, const QRectF& area, const QPixmap& picture) {
  const QSizeF size = picture.size();  // in the picture's own pixels, as drawPixmap cuts
  // The larger ratio makes the picture cover the area. For a 160×90 area and a 1000×1000 picture,
  // scale is 0.16, shown is 1000×562.5, and the source starts 218.75 pixels down.
  const qreal scale = std::max(area.width() / size.width(), area.height() / size.height());
  const QSizeF shown(area.width() / scale, area.height() / scale);
  const QRectF source(QPointF((size.width() - shown.width()) / 2,
                              (size.height() - shown.height()) / 2),
                      shown);
  // save and restore keep the smooth-transform hint off the caller's painter.
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(area, picture, source);
  painter.restore();
}

void paintThumbnail(QPainter& painter, const QRectF& area, const QPixmap& picture) {
  if (picture.isNull()) {
    painter.fillRect(area, withOpacity(currentTheme().scheme.onSurface, kMissingPictureOpacity));
    return;
  }
  paintCovering(painter, area, picture);
}

}  // namespace ui
