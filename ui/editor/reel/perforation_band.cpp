/*
 * Paints the sprocket band: a fill, then holes every 22 pixels.
 */
#include "ui/editor/reel/perforation_band.h"

#include <algorithm>

#include <QPainter>

namespace ui::editor::detail {

namespace {

constexpr qreal kHoleWidth = 8;
constexpr qreal kHoleStep = 22;

}  // namespace

void PerforationBand::paint(QPainter& painter, const QRectF& band) const {
  painter.fillRect(band, bandColor);
  for (qreal x = 0; x < band.width(); x += kHoleStep) {
    // The last hole is cut at the edge: a band 50 wide gets holes at 0, 22 and 44, the last one 6
    // wide.
    painter.fillRect(QRectF(band.left() + x, band.top(), std::min(kHoleWidth, band.width() - x),
                            band.height()),
                     holeColor);
  }
}

}  // namespace ui::editor::detail
