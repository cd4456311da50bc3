/*
 * Tests the pure geometry that maps between reel pixels and cut milliseconds. It covers seek
 * positions from a click, ruler ticks and where their time labels fit, row widths with gaps and
 * minimums, the gap an image drops into, when a dragged tab changes places, and how a trim drag
 * turns pixel movement into whole milliseconds that add up without drift.
 */
#include <cstdint>
#include <numeric>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "ui/editor/reel/reel_geometry.h"
#include "ui/editor/reel/trim_drag.h"

namespace {

using namespace ui::editor::detail;

// The result is x / width × total, rounded half away from zero. For example 0.025 of 1000 over
// 20000 is 0.5, which rounds to 1, and its negative rounds to -1. Values are not clamped here. A
// zero total or a width of zero or less gives no position.
TEST(ReelGeometryTest, SeekPositionsRoundHalfAwayFromZeroAndNeedACutAndAWidth) {
  const struct {
    double x;
    double width;
    std::int64_t total;
    std::optional<std::int64_t> ms;
  } cases[] = {
      {0, 1000, 20000, 0},         {250, 1000, 20000, 5000},   {0.025, 1000, 20000, 1},
      {-0.025, 1000, 20000, -1},   {1200, 1000, 20000, 24000},  // the store clamps
      {10, 1000, 0, std::nullopt}, {10, 0, 20000, std::nullopt}, {10, -5, 20000, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(seekPosition(c.x, c.width, c.total), c.ms) << c.x << " of " << c.width;
  }
}

// Ticks fall on every multiple of 10000 ms up to and including the total, so 19999 has no tick at
// 20000 and an empty cut has none.
TEST(ReelGeometryTest, TicksEveryTenSecondsWithTheLastOnTheRightEdgeWhenTheCutEndsThere) {
  EXPECT_EQ(rulerTicks(20000), (std::vector<std::int64_t>{0, 10000, 20000}));
  EXPECT_EQ(xOfMs(20000, 20000, 800), 800);
  EXPECT_EQ(xOfMs(10000, 20000, 800), 400);
  EXPECT_EQ(rulerTicks(19999), (std::vector<std::int64_t>{0, 10000}));
  EXPECT_TRUE(rulerTicks(0).empty());
}

TEST(ReelGeometryTest, TickTimesStayInsideTheReelAndNeverRunIntoEachOther) {
  using Lefts = std::vector<std::optional<double>>;
  const struct {
    const char* what;
    std::vector<TickLabel> ticks;
    double reelWidth;
    Lefts lefts;
  } cases[] = {
      {"a 20 s cut: the last time is written left of the right edge",
       {{0, 30}, {400, 30}, {800, 30}}, 800, {3, 403, 766}},
      {"the last tick too close to the one before to turn its time left",
       {{0, 30}, {40, 30}, {80, 30}}, 100, {3, 43, std::nullopt}},
      {"ticks closer than a time is wide: only the times with room",
       {{0, 30}, {10, 30}, {20, 30}, {30, 30}, {40, 30}, {50, 30}}, 200,
       {3, std::nullopt, std::nullopt, std::nullopt, 43, std::nullopt}},
      {"no ticks", {}, 800, {}},
  };
  // Labels sit 3 px right of their tick. A last tick at the reel's edge has its label turned left
  // of the edge. A label that would overlap the previous placed label is dropped.
  for (const auto& c : cases) EXPECT_EQ(tickLabelLefts(c.ticks, c.reelWidth), c.lefts) << c.what;
}

TEST(ReelGeometryTest, RowsShareWhatTheGapsLeaveAndKeepTheirMinimumsPastTheEdge) {
  // 404 wide with two segments: 398 left after one gap and the 4 pixels of the lane.
  const std::vector<std::int64_t> two{10000, 30000};
  // 398 px shared in proportion gives 10000/40000 × 398 = 99.5 and 30000/40000 × 398 = 298.5.
  EXPECT_EQ(rowWidths(two, 40000, 404, kMinTabWidth), (std::vector<double>{99.5, 298.5}));

  // One long segment among many very short ones.
  std::vector<std::int64_t> many(60, 50);
  many.push_back(600000);
  const std::int64_t total = std::accumulate(many.begin(), many.end(), std::int64_t{0});
  for (double minimum : {kMinTabWidth, kMinClipWidth}) {
    const std::vector<double> widths = rowWidths(many, total, 800, minimum);
    // The minimum width wins over proportion, so the total with gaps exceeds 800 while the long
    // segment is held to at most 800.
    for (double width : widths) EXPECT_GE(width, minimum);
    EXPECT_LE(widths.back(), 800);
    const double length = std::accumulate(widths.begin(), widths.end(), 0.0) +
                          kRowGap * static_cast<double>(widths.size() - 1);
    EXPECT_GT(length, 800) << "the row runs past the reel's right edge";
  }
}

TEST(ReelGeometryTest, DropsGoIntoTheGapBeforeTheFirstMidpointRightOfTheImage) {
  // 100, 100 and 200 wide over 400: midpoints at 50, 150 and 300.
  const std::vector<std::int64_t> cut{10000, 10000, 20000};
  const struct {
    double x;
    std::size_t gap;
  } cases[] = {{-20, 0}, {49, 0}, {50, 1}, {149, 1}, {299, 2}, {300, 3}, {1000, 3}};
  // The gap index counts midpoints at or left of x: 50 counts as passing the first midpoint, so it
  // gives 1.
  for (const auto& c : cases) EXPECT_EQ(gapAt(cut, 40000, 400, c.x), c.gap) << c.x;

  // An empty cut counts every segment as 0 wide.
  const std::vector<std::int64_t> silent{0, 0};
  EXPECT_EQ(gapAt(silent, 0, 400, -1), 0u);
  // With a zero total every midpoint is at 0, so x = 0 passes both and x = -1 passes neither.
  EXPECT_EQ(gapAt(silent, 0, 400, 0), 2u);
}

TEST(ReelGeometryTest, ATabMovesOnlyWhenItsCentrePassesANeighboursMidpoint) {
  const std::vector<std::int64_t> cut{10000, 10000, 20000};  // centres at 50, 150, 300 of 400
  const struct {
    std::int64_t index;
    double dx;
    std::optional<KeptMove> move;
  } cases[] = {
      {0, 49, std::nullopt},              // less than half of the neighbour
      {0, -80, std::nullopt},             // before the first: its own gap
      {0, 100, KeptMove{0, 2}},           // past the next midpoint: one place right
      {0, 260, KeptMove{0, 3}},           // to the end
      {2, -149, std::nullopt},            //
      {2, -151, KeptMove{2, 1}},          // one place left
      {2, -260, KeptMove{2, 0}},          // to the front
      {3, 0, std::nullopt},               // not in the cut
  };
  // The target gap is the one gapAt would give at the tab's moved centre. For example index 0
  // moved by 100 reaches 150, the second midpoint, giving gap 2. A target equal to the tab's own
  // gap on either side gives no move, as does a zero width or an empty cut.
  for (const auto& c : cases) {
    EXPECT_EQ(tabDragMove(cut, 40000, 400, c.index, c.dx), c.move) << c.index << " by " << c.dx;
  }
  EXPECT_EQ(tabDragMove(cut, 40000, 0, 0, 300), std::nullopt);
  EXPECT_EQ(tabDragMove({}, 0, 400, 0, 300), std::nullopt);
}

TEST(TrimDragTest, SendsWholeMillisecondDifferencesThatNeverDrift) {
  const struct {
    std::int64_t total;
    double width;
    std::vector<double> moves;
    std::vector<std::int64_t> sent;
  } cases[] = {
      // A quarter of a millisecond per pixel: nothing until the movement rounds to one.
      {1000, 4000, {1, 1, 1, 1, -4}, {0, 1, 0, 0, -1}},
      // 3.33 ms per pixel: 3, 7, 10 ms in all, never 3 + 3 + 3.
      {10000, 3000, {1, 1, 1}, {3, 4, 3}},
      {10000, 3000, {0.1, 0.1, 0.1}, {0, 1, 0}},
      {20000, 1000, {12.5, -30, 17.5}, {250, -600, 350}},
  };
  for (const auto& c : cases) {
    TrimDrag drag;
    // Each update returns the change in the rounded total since the start, less what was already
    // sent. At 3.33 ms per pixel the totals 3.33, 6.67 and 10 round to 3, 7 and 10, which is why
    // 3, 4 and 3 are sent.
    ASSERT_TRUE(drag.start(c.total, c.width));
    std::vector<std::int64_t> sent;
    for (double dx : c.moves) sent.push_back(drag.update(dx));
    EXPECT_EQ(sent, c.sent) << c.total << " over " << c.width;
  }
  TrimDrag drag;
  // A drag cannot start without a cut length or a width.
  EXPECT_FALSE(drag.start(0, 1000));
  EXPECT_FALSE(drag.start(1000, 0));
}

}  // namespace
