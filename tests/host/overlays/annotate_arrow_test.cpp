// The shapes of the annotation overlay's strokes.
#include <gtest/gtest.h>

#include "host/overlays/arrow_geometry.h"

namespace host {
namespace {

void expectNear(const QPointF& actual, const QPointF& expected) {
  EXPECT_NEAR(actual.x(), expected.x(), 0.05);
  EXPECT_NEAR(actual.y(), expected.y(), 0.05);
}

TEST(ArrowGeometry, BarbsLeaveTheTipSixteenPointsBackAt153Degrees) {
  struct Case {
    const char* name;
    QPointF from, to, barbA, barbB;
  };
  // Each barb lies 16 back from the tip. For the right arrow the offsets are 14.26 along the shaft
  // and 7.26 across it, which are 16·cos 27° and 16·sin 27°, where 27° = 180° − 153°.
  const Case cases[] = {
      {"right", {100, 100}, {300, 100}, {285.74, 107.26}, {285.74, 92.74}},
      {"left", {300, 100}, {100, 100}, {114.26, 92.74}, {114.26, 107.26}},
      {"down", {100, 100}, {100, 300}, {92.74, 285.74}, {107.26, 285.74}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto barbs = arrowBarbs(c.from, c.to);
    ASSERT_TRUE(barbs);
    expectNear((*barbs)[0], c.barbA);
    expectNear((*barbs)[1], c.barbB);
  }
}

TEST(ArrowGeometry, AnArrowIsShaftAndBarbsIgnoringTheWayBetween) {
  // Only the first and last points count, so the middle point (180, 400) adds nothing. The path is
  // three separate two-point lines: the shaft, then one line per barb.
  const QPainterPath path =
      strokePath({AnnotateTool::arrow, {{100, 100}, {180, 400}, {300, 100}}});
  // Shaft, then each barb from the tip.
  ASSERT_EQ(path.elementCount(), 6);
  expectNear(path.elementAt(0), {100, 100});
  expectNear(path.elementAt(1), {300, 100});
  expectNear(path.elementAt(2), {300, 100});
  expectNear(path.elementAt(3), {285.74, 107.26});
  expectNear(path.elementAt(4), {300, 100});
  expectNear(path.elementAt(5), {285.74, 92.74});
}

TEST(ArrowGeometry, AnArrowEndingWhereItBeganDrawsNothing) {
  // An arrow of zero length has no direction, so it gets no barbs and no shaft, even when a point
  // in between lies elsewhere.
  EXPECT_FALSE(arrowBarbs({100, 100}, {100, 100}));
  EXPECT_TRUE(strokePath({AnnotateTool::arrow, {{100, 100}, {250, 50}, {100, 100}}}).isEmpty());
}

TEST(ArrowGeometry, APenStrokeRunsThroughEveryPoint) {
  const QList<QPointF> points{{10, 10}, {20, 40}, {60, 30}, {90, 90}};
  const QPainterPath path = strokePath({AnnotateTool::pen, points});
  ASSERT_EQ(path.elementCount(), points.size());
  for (qsizetype i = 0; i < points.size(); ++i) expectNear(path.elementAt(i), points[i]);
  // A pen stroke with no points gives an empty path.
  EXPECT_TRUE(strokePath({AnnotateTool::pen, {}}).isEmpty());
}

}  // namespace
}  // namespace host
