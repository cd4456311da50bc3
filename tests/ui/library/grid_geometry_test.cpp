#include <gtest/gtest.h>

#include "ui/library/grid_geometry.h"

namespace {

using ui::library::detail::GridGeometry;
using ui::library::detail::IndexRange;

TEST(GridGeometryTest, TheFewestColumnsOfAtMost240FillTheWidth) {
  const struct {
    int width;
    int columns;
    double cellWidth;
  } cases[] = {
      {100, 1, 100},   {240, 1, 240},  {241, 2, 113.5},
      {494, 2, 240},   {495, 3, 155.666667},
      {948, 4, 226.5},  // the library's window at its own size
      {0, 1, 0},
  };
  for (const auto& c : cases) {
    const GridGeometry grid(c.width);
    EXPECT_EQ(grid.columns(), c.columns) << c.width;
    EXPECT_NEAR(grid.cellWidth(), c.cellWidth, 1e-5) << c.width;
    EXPECT_NEAR(grid.cellHeight(), c.cellWidth * 27 / 32, 1e-5) << c.width;
  }
}

TEST(GridGeometryTest, CellsAre14ApartInBothDirections) {
  const GridGeometry grid(494);  // two cells of 240 by 202.5
  EXPECT_EQ(grid.cellRect(0), QRect(0, 0, 240, 203));
  EXPECT_EQ(grid.cellRect(1), QRect(254, 0, 240, 203));
  EXPECT_EQ(grid.cellRect(2).top(), 217);  // 202.5 + 14, rounded
  EXPECT_EQ(grid.contentHeight(3), 419);   // two rows and one gap
  EXPECT_EQ(grid.contentHeight(0), 0);
}

TEST(GridGeometryTest, OnlyRowsOverlappingTheBandAreInView) {
  const GridGeometry grid(494);  // rows every 216.5 points, 202.5 tall
  const struct {
    int top;
    int height;
    IndexRange range;
  } cases[] = {
      {0, 100, {0, 2}},      // the first row alone
      {0, 217, {0, 4}},      // touches the second row's first point
      {203, 10, {}},         // wholly inside the gap between rows
      {210, 100, {2, 4}},    // from the gap into the second row
      {400, 500, {2, 5}},    // past the last card
      {0, 0, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(grid.visibleRange(5, c.top, c.height), c.range) << c.top << "+" << c.height;
  }
}

}  // namespace
