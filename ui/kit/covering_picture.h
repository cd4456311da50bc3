#pragma once

#include <QPainter>
#include <QPixmap>
#include <QRectF>

namespace ui {

// Paints `picture` scaled to cover `area`, the overflow cut off evenly on both sides, as
// thumbnails of a fixed shape show frames of any shape.
void paintCovering(QPainter& painter, const QRectF& area, const QPixmap& picture);

}  // namespace ui
