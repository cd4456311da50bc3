/*
 * Places added tiles in a grid whose column count and tile size follow the widget's width.
 * heightForWidth lets a scroll area size the grid, and resizeEvent positions each tile. Both take
 * their numbers from cellsFor, so the height asked for matches the layout drawn.
 */
#include "ui/palette/source_grid.h"

#include <algorithm>
#include <cmath>

namespace ui::palette::detail {
namespace {

constexpr qreal kMaxTileWidth = 200;
constexpr qreal kSpacing = 10;
constexpr qreal kAspect = 4.0 / 3.0;

struct Cells {
  int columns;
  qreal width;
  qreal height;
};

Cells cellsFor(int width) {
  // Enough columns that none is wider than the maximum: width 430 gives ceil(430 / 210) = 3
  // columns. There is at least one column even at width 0.
  const int columns = std::max(1, static_cast<int>(std::ceil(width / (kMaxTileWidth + kSpacing))));
  // Space left after the gaps, split evenly: (430 − 20) / 3 ≈ 136.7 wide and 102.5 tall. The width
  // is never negative on a very narrow grid.
  const qreal tileWidth = std::max<qreal>(0, (width - kSpacing * (columns - 1)) / columns);
  return {columns, tileWidth, tileWidth / kAspect};
}

}  // namespace

SourceGrid::SourceGrid(QWidget* parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);  // so a scroll area sizes the grid by its width
  setSizePolicy(policy);
}

void SourceGrid::addTile(QWidget* tile) {
  tile->setParent(this);
  tiles_.push_back(tile);
  updateGeometry();
}

int SourceGrid::heightForWidth(int width) const {
  if (tiles_.empty()) return 0;
  const Cells cells = cellsFor(width);
  // Rounded-up division: 5 tiles in 3 columns make 2 rows.
  const int rows = static_cast<int>((tiles_.size() + cells.columns - 1) / cells.columns);
  // Gaps only between rows: 2 rows of 102.5 plus one gap of 10 is 215.
  return static_cast<int>(std::ceil(rows * cells.height + (rows - 1) * kSpacing));
}

QSize SourceGrid::sizeHint() const {
  // Two full-size columns: 2 × 200 + 10 = 410, which cellsFor splits into two 200-wide tiles.
  const int width = static_cast<int>(2 * kMaxTileWidth + kSpacing);
  return {width, heightForWidth(width)};
}

void SourceGrid::resizeEvent(QResizeEvent*) {
  const Cells cells = cellsFor(width());
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    const int column = static_cast<int>(i % cells.columns);
    const int row = static_cast<int>(i / cells.columns);
    const QPointF origin(column * (cells.width + kSpacing), row * (cells.height + kSpacing));
    tiles_[i]->setGeometry(QRectF(origin, QSizeF(cells.width, cells.height)).toRect());
  }
}

}  // namespace ui::palette::detail
