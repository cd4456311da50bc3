#pragma once

#include <QPainter>
#include <QPixmap>
#include <QRectF>

namespace ui {

// Paints `picture` scaled to cover `area`, the overflow cut off evenly on both sides, as
// thumbnails of a fixed shape show frames of any shape.
void paintCovering(QPainter& painter, const QRectF& area, const QPixmap& picture);

// A thumbnail: `picture` covering `area`, or, while there is none (loading or failed), the
// area in the text colour at 12 % opacity, which shows on light and dark surfaces alike.
void paintThumbnail(QPainter& painter, const QRectF& area, const QPixmap& picture);

}  // namespace ui
