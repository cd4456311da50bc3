#include <memory>

#include <QColor>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/run_task.h"
#include "tests/host/bridge/player_harness.h"
#include "tests/host/media/media_fixtures.h"

namespace host::testing {
namespace {

using media_fixtures::makeClip;
using media_fixtures::ScratchFolder;

QColor colourAt(QWidget& view, int x, int y) { return view.grab().toImage().pixelColor(x, y); }

bool isRed(const QColor& colour) { return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60; }
bool isBlue(const QColor& colour) { return colour.blue() > 200 && colour.red() < 60 && colour.green() < 60; }
bool isBlack(const QColor& colour) { return colour.red() < 16 && colour.green() < 16 && colour.blue() < 16; }

std::unique_ptr<QWidget> makeView(PlayerHarness& player, QSize size) {
  std::unique_ptr<QWidget> view(player.bridge().viewFactory()(nullptr));
  view->resize(size);
  view->show();
  return view;
}

// Two views of different shapes show the one player's picture, each fitted whole on
// black, and both turn black when the player stops.
TEST(PlayerView, ViewsShowTheSharedPictureFittedOnBlack) {
  ScratchFolder folder;
  PlayerHarness player;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 2, .color = "red"});
  const auto other = makeClip(folder / "other.mp4", {.seconds = 2, .color = "blue"});
  auto wide = makeView(player, QSize(400, 100));  // pillarboxed: 4:3 in 4:1
  auto tall = makeView(player, QSize(200, 400));  // letterboxed: 4:3 in 1:2
  EXPECT_TRUE(isBlack(colourAt(*wide, 200, 50))) << "nothing loaded";

  ASSERT_TRUE(player.load(take, {span(0, 1000), span(0, 1000, other)}).code.empty());
  player.call("seek", engine::ValueMap{{"ms", 500}});
  ASSERT_TRUE(testing_support::processEventsUntil(
      [&] { return isRed(colourAt(*wide, 200, 50)) && isRed(colourAt(*tall, 100, 200)); }));
  EXPECT_TRUE(isBlack(colourAt(*wide, 10, 50)));
  EXPECT_TRUE(isBlack(colourAt(*wide, 390, 50)));
  EXPECT_TRUE(isBlack(colourAt(*tall, 100, 10)));
  EXPECT_TRUE(isBlack(colourAt(*tall, 100, 390)));

  // Paused, a seek moves the picture: 1.5 s into the cut is the second span's.
  player.call("seek", engine::ValueMap{{"ms", 1500}});
  ASSERT_TRUE(testing_support::processEventsUntil(
      [&] { return isBlue(colourAt(*wide, 200, 50)) && isBlue(colourAt(*tall, 100, 200)); }));

  // A view made later shows the same picture at once.
  auto later = makeView(player, QSize(160, 120));
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return isBlue(colourAt(*later, 80, 60)); }));

  player.call("stop");
  ASSERT_TRUE(testing_support::processEventsUntil([&] {
    return isBlack(colourAt(*wide, 200, 50)) && isBlack(colourAt(*tall, 100, 200)) &&
           isBlack(colourAt(*later, 80, 60));
  }));
}

// The picture is drawn at the view's size, whatever its width: sizes that are no multiple
// of the converters' vector step included.
TEST(PlayerView, OddAndSmallSizesShowThePicture) {
  ScratchFolder folder;
  PlayerHarness player;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 1, .color = "red"});
  ASSERT_TRUE(player.load(take, {span(0, 1000)}).code.empty());
  player.call("seek", engine::ValueMap{{"ms", 500}});
  auto view = makeView(player, QSize(160, 120));
  for (const QSize size : {QSize(1, 1), QSize(17, 9), QSize(298, 200), QSize(299, 200), QSize(300, 200),
                           QSize(301, 200), QSize(302, 200), QSize(641, 361)}) {
    view->resize(size);
    EXPECT_TRUE(testing_support::processEventsUntil(
        [&] { return isRed(colourAt(*view, size.width() / 2, size.height() / 2)); }))
        << size.width() << "x" << size.height();
  }
}

TEST(PlayerView, AViewOutlivesThePlayerAsABlackView) {
  ScratchFolder folder;
  auto player = std::make_unique<PlayerHarness>();
  auto view = makeView(*player, QSize(160, 120));
  player.reset();
  EXPECT_TRUE(isBlack(colourAt(*view, 80, 60)));
}

}  // namespace
}  // namespace host::testing
