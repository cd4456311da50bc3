/*
 * Tests how WorkArea places a centre widget between a 196 px bin column and a 272 px rail column
 * as its width changes. Below each column's width threshold, a 28 px rib takes the column's place;
 * a click on a rib calls that side's callback, counted here in binTaps and railTaps. The
 * thresholds are 900 px for the bin and 1200 px for the rail. Open drawers lie over the centre and
 * keep their open flag across resizes.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "ui/editor/drawer_rib.h"
#include "ui/editor/work_area.h"

namespace {

using ui::editor::detail::WorkArea;

// A side column of a fixed width.
QWidget* column(int width) {
  auto* widget = new QWidget;
  widget->setFixedWidth(width);
  return widget;
}

class WorkAreaTest : public testing::Test {
 protected:
  WorkAreaTest() {
    area.setBinColumn(bin);
    area.setRail(rail);
    // Inside a shown parent a resize lands at once; a top-level one waits for the window manager.
    area.setParent(&window);
    window.resize(1400, 700);
    window.show();
  }
  void resizeTo(int width) {
    area.resize(width, 600);
    area.show();
    // Lets the posted layout and show events run before any geometry is read.
    QCoreApplication::processEvents();
  }
  // What stands at the left edge, in the middle and at the right edge: x, width.
  std::pair<int, int> span(const QWidget* widget) const {
    return {widget->geometry().x(), widget->geometry().width()};
  }
  static bool shown(const QWidget* widget) { return !widget->isHidden(); }

  int binTaps = 0;
  int railTaps = 0;
  QWidget window;
  QWidget* centre = new QWidget;
  QWidget* bin = column(196);
  QWidget* rail = column(272);
  // Declared after centre, bin, rail and the counters, so all of them exist when the area is built
  // and its callbacks can touch them.
  WorkArea area{centre, [this] { ++binTaps; }, [this] { ++railTaps; }};
};

TEST_F(WorkAreaTest, ColumnsStandInlineFromTheirThresholdsAndRibsBelowThem) {
  struct Case {
    int width;
    bool binInline;
    bool railInline;
    std::pair<int, int> centre;
  };
  // At 899 both columns are ribs, so the centre starts at 28 and is 899 - 56 = 843 wide. At 900
  // the bin stands inline and the rail is a rib: 900 - 196 - 28 = 676. At 1200 both stand inline:
  // 1200 - 196 - 272 = 732.
  const Case cases[] = {
      {899, false, false, {28, 899 - 56}},
      {900, true, false, {196, 900 - 196 - 28}},
      {1199, true, false, {196, 1199 - 196 - 28}},
      {1200, true, true, {196, 1200 - 196 - 272}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.width);
    resizeTo(test.width);
    EXPECT_EQ(shown(bin), test.binInline);
    EXPECT_EQ(shown(&area.binRib()), !test.binInline);
    EXPECT_EQ(shown(rail), test.railInline);
    EXPECT_EQ(shown(&area.railRib()), !test.railInline);
    EXPECT_EQ(span(centre), test.centre);
  }
  EXPECT_EQ(span(bin), std::make_pair(0, 196));
  EXPECT_EQ(span(rail), std::make_pair(1200 - 272, 272));
}

TEST_F(WorkAreaTest, DrawersOpenInsideTheirRibsOverTheCentreAndKeepTheirFlagAcrossWidths) {
  resizeTo(899);
  QTest::mouseClick(&area.railRib(), Qt::LeftButton);
  QTest::mouseClick(&area.binRib(), Qt::LeftButton);
  EXPECT_EQ(railTaps, 1);
  EXPECT_EQ(binTaps, 1);
  area.setRailOpen(true);
  area.setBinOpen(true);

  EXPECT_TRUE(shown(rail));
  // The open rail drawer sits just left of its 28 px rib: x = 899 - 28 - 272 = 599.
  EXPECT_EQ(span(rail), std::make_pair(899 - 28 - 272, 272));
  EXPECT_EQ(span(bin), std::make_pair(28, 196));
  EXPECT_EQ(span(centre), std::make_pair(28, 899 - 56)) << "the centre does not give way";
  EXPECT_EQ(area.childAt(40, 10), bin) << "the bin's drawer lies over the centre";

  resizeTo(1300);
  EXPECT_EQ(span(rail), std::make_pair(1300 - 272, 272));
  EXPECT_FALSE(shown(&area.railRib()));
  // At 1100 the rail is a rib again, and its drawer shows at once because its open flag was kept
  // while the rail stood inline at 1300.
  resizeTo(1100);
  EXPECT_TRUE(shown(rail)) << "the rail's drawer is open again";
  EXPECT_EQ(span(rail), std::make_pair(1100 - 28 - 272, 272));

  area.setRailOpen(false);
  EXPECT_FALSE(shown(rail));
}

}  // namespace
