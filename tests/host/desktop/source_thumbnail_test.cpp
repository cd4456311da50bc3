/*
 * Tests source thumbnails. The arithmetic of sourceThumbnailSize is checked on fixed cases. The
 * bridge's sourceThumbnail call is checked on the first real display and on xcb test windows, with
 * the PNG bytes of each reply decoded so sizes and pixel colours can be compared. listedFrame
 * polls the shareable content until the window manager reports a window, optionally at a wanted
 * position, because mapping and moving are asynchronous.
 */
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <gtest/gtest.h>

#include "host/desktop/source_service.h"
#include "host/desktop/source_thumbnail.h"
#include "tests/host/bridge/capture_bridge_harness.h"
#include "tests/host/desktop/source_test_window.h"

namespace host {
namespace {

using engine::Value;
using engine::ValueMap;
using source_testing::TestWindow;

// Height is the asked width times height over width of the base, truncated: 360 × 982 / 1512 =
// 233.8 gives 233. A 1-pixel-high base still yields 1. A zero-wide base counts as 1 wide, and the
// resulting height is capped at kMaxSourceThumbnailSide. A zero width gives 1×1, and a huge width
// caps both sides.
TEST(SourceThumbnailSize, WidthAsAskedHeightInProportionTruncated) {
  const struct {
    std::int64_t maxWidth;
    PointRect base;
    QSize expected;
  } cases[] = {
      {360, {0, 0, 1512, 982}, {360, 233}},   // 233.8 truncated
      {360, {0, 0, 640, 480}, {360, 270}},
      {360, {0, 0, 1920, 1}, {360, 1}},       // never below one pixel
      {360, {0, 0, 0, 100}, {360, kMaxSourceThumbnailSide}},  // capped, as if 1 wide
      {0, {0, 0, 640, 480}, {1, 1}},
      {std::int64_t{1} << 40, {0, 0, 100, 100}, {kMaxSourceThumbnailSide, kMaxSourceThumbnailSide}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sourceThumbnailSize(c.maxWidth, c.base), c.expected)
        << c.maxWidth << " for " << c.base.width << "x" << c.base.height;
  }
}

struct LiveThumbnails : ::testing::Test {
  void SetUp() override {
    // Skips without an X display; every test then works against the first display that the
    // shareable content reports.
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
    CaptureServices services;
    installSourceServices(services);
    bridge = std::make_unique<testing::BridgeHarness>(std::move(services));
    const ShareableContent content = queryShareableContent();
    ASSERT_FALSE(content.displays.empty());
    display = content.displays.front();
  }

  // Returns an empty image when the reply holds no bytes, so the size checks then fail instead of
  // crashing.
  QImage thumbnail(ValueMap arguments) {
    const testing::Reply reply = bridge->call("sourceThumbnail", Value(std::move(arguments)));
    EXPECT_EQ(reply.code, "") << reply.message.value_or("");
    const auto* bytes = reply.value.getIf<engine::ByteBuffer>();
    if (bytes == nullptr) return {};
    return QImage::fromData(bytes->data(), static_cast<int>(bytes->size()), "PNG");
  }

  std::unique_ptr<testing::BridgeHarness> bridge;
  ShareableDisplay display;
};

TEST_F(LiveThumbnails, DisplayAndRegionFollowTheHeightRule) {
  const auto id = static_cast<std::int64_t>(display.id);
  // Without maxWidth the expected width is 360, and the display frame is taken at scale 1.
  const QImage whole = thumbnail({{"kind", "display"}, {"id", id}});
  EXPECT_EQ(whole.size(), sourceThumbnailSize(360, pointsOf(display.frame, 1)));

  // With all four region keys the size follows the region, not the display: 640×480 at width 360
  // gives 360×270.
  const QImage region = thumbnail(
      {{"kind", "region"}, {"id", id}, {"rx", 10}, {"ry", 20}, {"rw", 640}, {"rh", 480}});
  EXPECT_EQ(region.size(), QSize(360, 270));

  // Without all four keys there is no region.
  const QImage incomplete = thumbnail(
      {{"kind", "display"}, {"id", id}, {"maxWidth", 200}, {"rx", 0}, {"ry", 0}, {"rw", 10}});
  EXPECT_EQ(incomplete.size(), sourceThumbnailSize(200, pointsOf(display.frame, 1)));

  // A region reaching past the screen keeps its size; what lies outside is black.
  const QImage overhanging = thumbnail({{"kind", "display"}, {"id", id}, {"maxWidth", 100},
                                        {"rx", display.frame.width - 50}, {"ry", 0},
                                        {"rw", 100}, {"rh", 100}});
  ASSERT_EQ(overhanging.size(), QSize(100, 100));
  EXPECT_EQ(overhanging.pixelColor(90, 50), QColor(Qt::black));
}

// Where the window manager has `window` once it lists it.
std::optional<PixelRect> listedFrame(std::uint32_t window,
                                     const std::function<bool(const PixelRect&)>& placed =
                                         [](const PixelRect&) { return true; }) {
  std::optional<PixelRect> frame;
  // Keeps the last matching frame seen; if the poll gives up, the result stays nullopt.
  testing_support::processEventsUntil([&] {
    for (const ShareableWindow& w : queryShareableContent().windows) {
      if (w.id == window && placed(w.frame)) frame = w.frame;
    }
    return frame.has_value();
  });
  return frame;
}

// Half covered by another window, it shows whole: from its own pixels, not the screen's.
TEST_F(LiveThumbnails, AWindowShowsWholeWhateverCoversIt) {
  TestWindow red({.windowClass = "Painter", .title = "red", .width = 400, .height = 300,
                  .color = 0xff0000, .pid = 1});
  // Red's frame is read before blue exists, so blue's later position can be set from it.
  const std::optional<PixelRect> frame = listedFrame(red.id());
  ASSERT_TRUE(frame);
  TestWindow blue({.windowClass = "Painter", .title = "blue", .width = 400, .height = 300,
                   .color = 0x0000ff, .pid = 1});
  // Blue is 400 wide and moved 200 to the right of red, so it covers red's right half.
  blue.moveTo(int(frame->x + 200), int(frame->y));
  // Waits until the window manager reports blue at its new place; before that, the covered point
  // may still be red.
  ASSERT_TRUE(listedFrame(blue.id(), [&](const PixelRect& f) { return f.x >= frame->x + 200; }));
  const QPoint covered(int(frame->x + 300), int(frame->y + 150));
  // A screen grab must show the covered point as not red, so the test cannot pass by reading the
  // screen.
  ASSERT_NE(QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(covered),
            QColor(255, 0, 0));

  // 400×300 at maxWidth 100 gives 100×75; pixel x 25 lies in red's open half and x 75 in the
  // covered half.
  const QImage image =
      thumbnail({{"kind", "window"}, {"id", std::int64_t{red.id()}}, {"maxWidth", 100}});
  ASSERT_EQ(image.size(), QSize(100, 75));
  EXPECT_EQ(image.pixelColor(25, 37).name(), "#ff0000");
  EXPECT_EQ(image.pixelColor(75, 37).name(), "#ff0000") << "the covered half";
}

// Each kind is asked for an id assumed to name no live source; both fail with code "thumb_failed"
// and a message of their own.
TEST_F(LiveThumbnails, SourcesThatAreGoneFail) {
  const struct {
    const char* kind;
    const char* message;
  } cases[] = {
      {"window", "Window no longer available \u2014 was it closed?"},
      {"display", "Display no longer available."},
  };
  for (const auto& c : cases) {
    const testing::Reply reply =
        bridge->call("sourceThumbnail", ValueMap{{"kind", c.kind}, {"id", std::int64_t{0x7ffffff}}});
    EXPECT_EQ(reply.code, "thumb_failed") << c.kind;
    EXPECT_EQ(reply.message, c.message);
  }
}

}  // namespace
}  // namespace host
