#include "ui/library/grid_geometry.h"

#include <algorithm>
#include <cmath>

namespace ui::library::detail {

GridGeometry::GridGeometry(int width) {
  const qreal usable = std::max(0, width);
  // The fewest columns whose cells, with the gaps between them, fit in the width.
  columns_ = std::max(
      1, static_cast<int>(std::ceil((usable + kSpacing) / (kMaxCellWidth + kSpacing))));
  cellWidth_ = std::max<qreal>(0, usable - kSpacing * (columns_ - 1)) / columns_;
}

QRect GridGeometry::cellRect(int index) const {
  const int row = index / columns_;
  const int column = index % columns_;
  // Rounding both edges keeps the gaps between neighbours even.
  const int left = static_cast<int>(std::lround(column * (cellWidth_ + kSpacing)));
  const int right = static_cast<int>(std::lround(column * (cellWidth_ + kSpacing) + cellWidth_));
  const int top = static_cast<int>(std::lround(row * rowStride()));
  const int bottom = static_cast<int>(std::lround(row * rowStride() + cellHeight()));
  return {QPoint(left, top), QPoint(right - 1, bottom - 1)};
}

int GridGeometry::contentHeight(int count) const {
  if (count <= 0) return 0;
  const int rows = (count + columns_ - 1) / columns_;
  return static_cast<int>(std::ceil(rows * rowStride() - kSpacing));
}

IndexRange GridGeometry::visibleRange(int count, int top, int height) const {
  if (count <= 0 || height <= 0 || cellHeight() <= 0) return {};
  const int rows = (count + columns_ - 1) / columns_;
  // A row is in view when its bottom lies below the band's top and its top above the
  // band's bottom; a band that starts in the gap after a row begins with the next one.
  const int firstRow = std::clamp(static_cast<int>(std::floor((top + kSpacing) / rowStride())), 0, rows);
  const int lastRow = std::clamp(static_cast<int>(std::ceil((top + height) / rowStride())), 0, rows);
  if (firstRow >= lastRow) return {};
  return {firstRow * columns_, std::min(count, lastRow * columns_)};
}

}  // namespace ui::library::detail
