/*
 * Builds the film-frame outline from one set of hole rectangles in two forms. One is a painter
 * path for drawing, the other a pixel region for a window mask, so the drawn shape and the masked
 * window agree.
 */
#include "host/overlays/sprocket_shape.h"

#include <QPolygon>

namespace host {
namespace {

QPainterPath roundedRect(const QRectF& rect, double radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

// A region from one closed outline; a region cannot hold curves, so they become polygons.
QRegion regionOf(const QPainterPath& outline) {
  // toFillPolygon flattens the curves, toPolygon rounds them to whole pixels, and winding fill
  // keeps the single outline filled throughout.
  return QRegion(outline.toFillPolygon().toPolygon(), Qt::WindingFill);
}

}  // namespace

std::array<QRectF, 8> sprocketHoles(const QSizeF& size) {
  std::array<QRectF, 8> holes;
  // For a width of 160 the right column starts at 160 − 6 − 9 = 145, mirroring the left inset.
  const double rightX = size.width() - kSprocketHoleInset - kSprocketHoleWidth;
  for (int k = 0; k < 4; ++k) {
    // For a height of 200 the centres fall at 25, 75, 125 and 175, so the first hole's top is 25 −
    // 6.5 = 18.5.
    const double centreY = size.height() * (k + 0.5) / 4;
    const double top = centreY - kSprocketHoleHeight / 2;
    holes[k] = QRectF(kSprocketHoleInset, top, kSprocketHoleWidth, kSprocketHoleHeight);
    holes[k + 4] = QRectF(rightX, top, kSprocketHoleWidth, kSprocketHoleHeight);
  }
  return holes;
}

QPainterPath sprocketPath(const QSizeF& size) {
  QPainterPath path = roundedRect(QRectF(QPointF(), size), kSprocketCornerRadius);
  for (const QRectF& hole : sprocketHoles(size)) {
    path.addPath(roundedRect(hole, kSprocketHoleRadius));
  }
  // The holes lie inside the outer rectangle; under winding fill they would be painted over.
  path.setFillRule(Qt::OddEvenFill);
  return path;
}

QRegion sprocketMask(const QSize& size) {
  QRegion mask = regionOf(roundedRect(QRectF(QPointF(), QSizeF(size)), kSprocketCornerRadius));
  for (const QRectF& hole : sprocketHoles(QSizeF(size))) {
    // Each hole's region is subtracted, cutting it out of the mask.
    mask -= regionOf(roundedRect(hole, kSprocketHoleRadius));
  }
  return mask;
}

}  // namespace host
