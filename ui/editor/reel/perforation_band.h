#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace ui::editor::detail {

// A film strip's row of sprocket holes, painted by the strip into a band 9 high: the band
// in `bandColor` with square-cornered holes in `holeColor`, 8 wide and as high as the band,
// one every 22 pixels from its left edge (the last may be cut by the right edge).
struct PerforationBand {
  static constexpr qreal kHeight = 9;

  QColor holeColor;
  QColor bandColor;

  void paint(QPainter& painter, const QRectF& band) const;
};

}  // namespace ui::editor::detail
