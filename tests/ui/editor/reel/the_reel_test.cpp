#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/core/editor/storyboard_store_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/png_bytes.h"
#include "tests/support/run_task.h"
#include "ui/editor/bin_segment_mime.h"
#include "ui/editor/reel/chapter_tabs.h"
#include "ui/editor/reel/sprocket_strip.h"
#include "ui/editor/reel/the_reel.h"
#include "ui/kit/appearance.h"

namespace {

using testing_support::processEventsUntil;
using testing_support::takeOf;
using ui::editor::detail::ChapterTabs;
using ui::editor::detail::SprocketStrip;
using ui::editor::detail::TheReel;

constexpr int kWidth = 1000;

// Three kept segments of 10, 10 and 20 s: over 1000 pixels of output time their shares are
// 250, 250 and 500 wide, with midpoints at 125, 375 and 750.
class TheReelTest : public testing_support::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    writeThreeSegments();
  }

  void writeThreeSegments() {
    core::Sidecar take = takeOf({{0, 10000}, {10000, 20000}, {20000, 40000}});
    take.segments[0].title = "Intro";
    writeTake(take);
  }

  void openReel() {
    store = open();
    reel = std::make_unique<TheReel>(store, nullptr);
    reel->resize(kWidth, reel->sizeHint().height());
    reel->show();
  }

  QWidget& row(const char* name) { return *reel->findChild<QWidget*>(QString::fromLatin1(name)); }
  ChapterTabs& tabs() { return dynamic_cast<ChapterTabs&>(row("chapterTabs")); }
  SprocketStrip& strip() { return dynamic_cast<SprocketStrip&>(row("sprocketStrip")); }

  // Presses at `from` on `widget`, moves through `path` and lets go at its end.
  static void drag(QWidget& widget, QPoint from, const std::vector<QPoint>& path) {
    QTest::mousePress(&widget, Qt::LeftButton, {}, from);
    for (const QPoint& point : path) QTest::mouseMove(&widget, point);
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, path.empty() ? from : path.back());
  }

  const core::Segment& kept(std::size_t index) { return *store->kept().at(index); }

  std::shared_ptr<core::StoryboardStore> store;
  std::unique_ptr<TheReel> reel;
};

TEST_F(TheReelTest, PressesAndHorizontalDragsSeekWithinTheCut) {
  openReel();
  const struct {
    const char* on;
    int from;
    std::vector<int> path;
    std::int64_t playheadMs;
  } cases[] = {
      {"ruler", 0, {}, 0},
      {"ruler", 250, {}, 10000},
      {"waveform", 999, {}, 39960},
      {"ruler", 100, {300, 600}, 24000},
      {"sprocketStrip", 600, {650}, 26000},  // a drag on a clip's picture seeks too
      {"ruler", 100, {1200}, 39999},         // clamped to the cut's last millisecond
      {"waveform", 100, {-50}, 0},
  };
  for (const auto& c : cases) {
    QWidget& widget = row(c.on);
    const int y = widget.height() / 2;
    std::vector<QPoint> path;
    for (int x : c.path) path.emplace_back(x, y);
    drag(widget, QPoint(c.from, y), path);
    EXPECT_EQ(store->playheadMs(), c.playheadMs) << c.on << " from " << c.from;
  }
  EXPECT_EQ(store->undoDepth(), 0u);
}

TEST_F(TheReelTest, AnEmptyCutDrawsEmptyRowsAndIgnoresPresses) {
  core::Sidecar take = takeOf({{0, 10000}});
  take.order.clear();
  writeTake(take);
  openReel();
  EXPECT_FALSE(row("playhead").isVisible());
  EXPECT_FALSE(reel->grab().isNull());
  drag(row("ruler"), QPoint(500, 5), {QPoint(700, 5)});
  drag(strip(), QPoint(500, 40), {});
  reel->edgeDrag({.phase = ui::editor::detail::DragPhase::start, .segmentId = "seg_01"}, kWidth);
  EXPECT_EQ(store->playheadMs(), 0);
  EXPECT_FALSE(store->drag());
  EXPECT_EQ(tabs().itemCount(), 0);
}

TEST_F(TheReelTest, AClickOnATabOrAClipSelectsItsSegment) {
  openReel();
  QTest::mouseClick(&tabs(), Qt::LeftButton, {}, tabs().itemRect(1).center());
  EXPECT_EQ(store->selectedId(), "seg_02");
  EXPECT_EQ(store->playheadMs(), 10000);  // selecting moves the playhead to the start
  QTest::mouseClick(&strip(), Qt::LeftButton, {}, strip().itemRect(2).center());
  EXPECT_EQ(store->selectedId(), "seg_03");
  EXPECT_EQ(store->playheadMs(), 20000);
}

TEST_F(TheReelTest, ATabDraggedPastANeighboursMidpointReordersTheCut) {
  const struct {
    int dx;
    std::vector<std::string> order;
  } cases[] = {
      {240, {"seg_01", "seg_02", "seg_03"}},  // less than half of its neighbour: no edit
      {260, {"seg_02", "seg_01", "seg_03"}},  // past the next midpoint: one place
      {700, {"seg_02", "seg_03", "seg_01"}},  // to the end
  };
  for (const auto& c : cases) {
    writeThreeSegments();
    openReel();
    // From the centre of its proportional share, which is where its midpoint lies.
    const QPoint from(125, tabs().height() / 2);
    drag(tabs(), from, {from + QPoint(c.dx / 2, 0), from + QPoint(c.dx, 0)});
    EXPECT_EQ(keptIds(*store), c.order) << c.dx;
    EXPECT_EQ(store->undoDepth(), c.order[0] == "seg_01" ? 0u : 1u) << c.dx;
    EXPECT_EQ(store->playheadMs(), 5000) << "only the press seeks, the tab's drag does not";
  }
}

TEST_F(TheReelTest, AnEdgeHandleTrimsAtAFixedScaleAndSavesOnce) {
  openReel();
  // The second clip is not selected: its right handle is invisible, 6 wide.
  const QRect clip = strip().itemRect(1);
  const QPoint handle(clip.right() - 2, clip.center().y());
  // 40 ms per pixel: 25 pixels to the right move the out point by one second.
  drag(strip(), handle, {handle + QPoint(10, 0), handle + QPoint(25, 0)});
  EXPECT_EQ(kept(1).sourceOutMs, 21000);
  EXPECT_EQ(store->undoDepth(), 1u);
  EXPECT_EQ(store->playheadMs(), 19880);  // where the press was: the trim does not seek
  EXPECT_NE(fileText().find("21000"), std::string::npos);

  // There and back again: the edge ends where it began.
  const QRect last = strip().itemRect(2);
  const QPoint left(last.left() + 1, last.center().y());
  drag(strip(), left, {left + QPoint(30, 0), left + QPoint(-7, 0), left});
  EXPECT_EQ(kept(2).sourceInMs, 20000);
  store->undo();
  store->undo();
  EXPECT_EQ(kept(1).sourceOutMs, 20000);
}

TEST_F(TheReelTest, AFailedSaveAtTheEndOfATrimIsLoggedAndTheReelStaysUsable) {
  openReel();
  const QRect clip = strip().itemRect(0);
  const QPoint handle(clip.right() - 1, clip.center().y());
  QTest::mousePress(&strip(), Qt::LeftButton, {}, handle);
  QTest::mouseMove(&strip(), handle - QPoint(50, 0));
  EXPECT_EQ(kept(0).sourceOutMs, 8000);
  breakSaving();
  testing_support::LogCapture log;
  QTest::mouseRelease(&strip(), Qt::LeftButton, {}, handle - QPoint(50, 0));
  EXPECT_TRUE(log.contains("trim"));
  EXPECT_TRUE(store->error());
  EXPECT_EQ(kept(0).sourceOutMs, 10000);
  EXPECT_EQ(store->undoDepth(), 0u);
  repairSaving();
  QTest::mouseClick(&tabs(), Qt::LeftButton, {}, tabs().itemRect(2).center());
  EXPECT_EQ(store->selectedId(), "seg_03");
}

TEST_F(TheReelTest, ABinSegmentDropsIntoTheGapUnderItsPictureAndNothingElseIsTaken) {
  const core::BinSegment other{.mediaPath = folder() + "/Other.mp4", .sourceDurationMs = 9000,
                               .title = "Other", .label = "Other take", .inMs = 1000, .outMs = 4000};
  const QPoint pressOffset(30, 12);
  const struct {
    int pictureLeft;
    std::vector<std::string> order;
  } cases[] = {
      {100, {"reuse_01", "seg_01", "seg_02", "seg_03"}},  // left of the first midpoint
      {400, {"seg_01", "seg_02", "reuse_01", "seg_03"}},
      {900, {"seg_01", "seg_02", "seg_03", "reuse_01"}},  // past the last: appended
  };
  for (const auto& c : cases) {
    writeThreeSegments();
    openReel();
    ui::editor::BinSegmentMime mime(other, pressOffset);
    const QPoint at(c.pictureLeft + pressOffset.x(), 40);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&strip(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&strip(), &drop);
    EXPECT_EQ(keptIds(*store), c.order) << c.pictureLeft;
    EXPECT_EQ(store->status(), "Added \"Other\" to the reel");
  }

  QMimeData text;
  text.setText(QStringLiteral("seg_01"));
  QDragEnterEvent enter(QPoint(500, 40), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&strip(), &enter);
  EXPECT_FALSE(enter.isAccepted());
  QDropEvent drop(QPoint(500, 40), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&strip(), &drop);
  EXPECT_EQ(keptIds(*store).size(), 4u);
}

TEST_F(TheReelTest, DeletedSegmentsShowInTheirSeamOnlyWhileAskedAndChangeNothingOfTheCut) {
  core::Sidecar take = takeOf({{0, 10000}, {10000, 20000}, {20000, 40000}});
  take.segments[1].state = core::kStateDeleted;
  take.order = {"seg_01", "seg_03"};
  writeTake(take);
  openReel();
  const QRect first = strip().itemRect(0);
  const QRect second = strip().itemRect(1);
  const QPoint seam((first.right() + second.left()) / 2, first.center().y());
  const QImage hidden = strip().grab().toImage();
  ASSERT_TRUE(strip().clipAt(seam - QPoint(3, 0)));

  const QRect firstTab = tabs().itemRect(0);
  const QRect secondTab = tabs().itemRect(1);

  store->toggleShowDeleted();
  QApplication::processEvents();
  // The deleted segment takes no output time, so it moves nothing that is kept.
  EXPECT_EQ(strip().itemRect(0), first);
  EXPECT_EQ(strip().itemRect(1), second);
  EXPECT_EQ(tabs().itemRect(0), firstTab);
  EXPECT_EQ(tabs().itemRect(1), secondTab);
  EXPECT_NE(strip().grab().toImage().copy(QRect(seam - QPoint(5, 20), QSize(10, 40))),
            hidden.copy(QRect(seam - QPoint(5, 20), QSize(10, 40))));
  EXPECT_EQ(store->totalMs(), 30000);
  EXPECT_EQ(store->renderPlan().size(), 2u);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&strip())->childCount(), 2);

  store->toggleShowDeleted();
  QApplication::processEvents();
  EXPECT_EQ(strip().itemRect(0), first);
  EXPECT_EQ(strip().grab().toImage(), hidden);
}

// A long cut has ticks closer together than a time is wide, so only every other time is
// written; a tick whose time is not written draws no line either, so no line runs through
// a time ("00:2|0").
TEST_F(TheReelTest, NoRulerLineRunsThroughATime) {
  writeTake(takeOf({{0, 600000}}, 600000));
  openReel();
  const QImage ruler = row("ruler").grab().toImage();
  const QColor background = ruler.pixelColor(0, 0);
  const QColor tick = ui::editorPalette().tick;
  const auto isLine = [&](int x) {
    int rows = 0;
    for (int y = 0; y < ruler.height(); ++y) rows += ruler.pixelColor(x, y) == tick ? 1 : 0;
    return rows >= 3;
  };
  const auto hasInk = [&](int x) {
    if (x < 0 || x >= ruler.width()) return false;
    for (int y = 0; y < ruler.height(); ++y) {
      const QColor colour = ruler.pixelColor(x, y);
      if (colour != background && colour != tick) return true;
    }
    return false;
  };
  int lines = 0;
  for (int x = 0; x < ruler.width(); ++x) {
    if (!isLine(x)) continue;
    ++lines;
    EXPECT_FALSE((hasInk(x - 1) || hasInk(x - 2)) && (hasInk(x + 1) || hasInk(x + 2)))
        << "a line runs through a time at x " << x;
  }
  EXPECT_GT(lines, 10);
}

TEST_F(TheReelTest, AssistiveTechnologySeesEveryTabAndClipAndCanSelectThem) {
  openReel();
  QAccessibleInterface* tabList = QAccessible::queryAccessibleInterface(&tabs());
  ASSERT_NE(tabList, nullptr);
  EXPECT_EQ(tabList->role(), QAccessible::PageTabList);
  EXPECT_EQ(tabList->text(QAccessible::Name), "The reel");
  ASSERT_EQ(tabList->childCount(), 3);
  EXPECT_EQ(tabList->child(0)->text(QAccessible::Name), "Intro");
  EXPECT_EQ(tabList->child(1)->text(QAccessible::Name), "Segment 2");
  EXPECT_EQ(tabList->child(1)->role(), QAccessible::PageTab);
  EXPECT_TRUE(tabList->child(0)->state().selected);
  EXPECT_EQ(tabList->indexOfChild(tabList->child(2)), 2);
  tabList->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(store->selectedId(), "seg_03");

  QAccessibleInterface* clips = QAccessible::queryAccessibleInterface(&strip());
  ASSERT_EQ(clips->childCount(), 3);
  EXPECT_EQ(clips->child(2)->role(), QAccessible::ListItem);
  EXPECT_TRUE(clips->child(2)->state().selected);

  // The keyboard reaches the tabs too.
  QTest::keyClick(&tabs(), Qt::Key_End);
  QTest::keyClick(&tabs(), Qt::Key_Left);
  QTest::keyClick(&tabs(), Qt::Key_Space);
  EXPECT_EQ(store->selectedId(), "seg_02");
}

TEST_F(TheReelTest, ClipsShowTheirThumbnailsFromTheStore) {
  captureHost.replyAlways("thumbnail",
                          engine::Value(testing_support::solidPng(QSize(48, 27), Qt::red)));
  openReel();
  const QPoint centre = strip().itemRect(1).center();
  EXPECT_TRUE(processEventsUntil(
      [&] { return strip().grab().toImage().pixelColor(centre) == QColor(Qt::red); }));
}

}  // namespace
