#pragma once

#include <QRect>

// Where the library's cards lie: as many equal columns as cells of at most 240 points need
// to fill the width, 14 points apart in both directions, each card 32:27 (width to height).
// Pure; positions are in the grid's content, whose top is the first row's.
namespace ui::library::detail {

struct IndexRange {
  int first = 0;
  int last = 0;  // one past the end
  bool contains(int index) const { return index >= first && index < last; }
  bool operator==(const IndexRange&) const = default;
};

class GridGeometry {
 public:
  static constexpr qreal kMaxCellWidth = 240;
  static constexpr qreal kSpacing = 14;
  static constexpr qreal kAspectRatio = 32.0 / 27.0;

  // The layout for a grid `width` points wide (at least one column, however narrow).
  explicit GridGeometry(int width);

  int columns() const { return columns_; }
  qreal cellWidth() const { return cellWidth_; }
  qreal cellHeight() const { return cellWidth_ / kAspectRatio; }

  // The card at `index`, with whole-point edges.
  QRect cellRect(int index) const;
  // The height of `count` cards' rows, without space after the last.
  int contentHeight(int count) const;
  // The cards of `count` whose rows overlap the band from `top` to `top + height`.
  IndexRange visibleRange(int count, int top, int height) const;

 private:
  qreal rowStride() const { return cellHeight() + kSpacing; }

  int columns_ = 1;
  qreal cellWidth_ = 0;
};

}  // namespace ui::library::detail
