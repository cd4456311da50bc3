// The camera bubble on a real X server with a window manager, fed by a test camera.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <memory>

#include <QAction>
#include <QCameraDevice>
#include <QMenu>
#include <QMediaDevices>
#include <QSettings>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <QWidget>
#include <gtest/gtest.h>

#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"
#include "host/overlays/camera_overlay.h"
#include "host/overlays/sprocket_shape.h"
#include "tests/host_exclusive/desktop_input.h"

namespace host {
namespace {

using testing::near;
using testing::screenshot;
using testing::settle;

// What the test camera was asked to do.
struct CameraLog {
  // Counts each kind of call the overlay makes on its cameras. sink is the last sink attached, so
  // a test can push frames through it.
  int opened = 0, attached = 0, starts = 0, stops = 0;
  QVideoSink* sink = nullptr;
};

class TestCamera final : public CameraSource {
 public:
  // The log is shared with the fixture, so the counts outlive each camera the overlay destroys.
  explicit TestCamera(std::shared_ptr<CameraLog> log) : log_(std::move(log)) {}
  void attach(QVideoSink& sink) override {
    ++log_->attached;
    log_->sink = &sink;
  }
  void start() override { ++log_->starts; }
  void stop() override { ++log_->stops; }

 private:
  std::shared_ptr<CameraLog> log_;
};

// The desktop the window manager shows `window` on (0xFFFFFFFF: all of them).
std::optional<std::uint32_t> desktopOf(const QWidget& window) {
  // Uses its own connection. The property is read as one 32-bit cardinal and is accepted only when
  // it is exactly 4 bytes long; otherwise the result is empty.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const std::string name = "_NET_WM_DESKTOP";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, std::uint16_t(name.size()), name.c_str()), nullptr);
  xcb_get_property_reply_t* property = xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, std::uint32_t(window.winId()), atom->atom, XCB_ATOM_CARDINAL, 0, 1),
      nullptr);
  std::optional<std::uint32_t> desktop;
  if (property != nullptr && xcb_get_property_value_length(property) == 4) {
    desktop = *static_cast<const std::uint32_t*>(xcb_get_property_value(property));
  }
  // Both xcb replies are allocated for the caller and are freed with std::free.
  std::free(property);
  std::free(atom);
  xcb_disconnect(connection);
  return desktop;
}

// A camera picture of one colour.
QVideoFrame solidFrame(const QColor& colour) {
  // The frame is 64x48 in BGRA, so each pixel's bytes are written blue, green, red and then an
  // opaque alpha.
  QVideoFrame frame(QVideoFrameFormat(QSize(64, 48), QVideoFrameFormat::Format_BGRA8888));
  frame.map(QVideoFrame::WriteOnly);
  const quint8 pixel[4] = {quint8(colour.blue()), quint8(colour.green()), quint8(colour.red()), 255};
  for (int y = 0; y < frame.height(); ++y) {
    // Each row starts bytesPerLine apart, which may be more than 4 times the width.
    uchar* line = frame.bits(0) + y * frame.bytesPerLine(0);
    for (int x = 0; x < frame.width(); ++x) std::memcpy(line + 4 * x, pixel, 4);
  }
  frame.unmap();
  return frame;
}

class CameraOverlayTest : public ::testing::Test {
 protected:
  std::unique_ptr<CameraOverlay> makeBubble() {
    // Each call of the factory counts an open and hands over a camera that shares the log.
    return std::make_unique<CameraOverlay>(
        [log = log] {
          ++log->opened;
          return std::make_unique<TestCamera>(log);
        },
        std::make_unique<CameraFrameStore>(settings()));
  }
  std::unique_ptr<QSettings> settings() const {
    // Each call opens a new QSettings on the same ini file.
    return std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat);
  }
  QString savedFrame() const { return settings()->value(CameraFrameStore::kKey).toString(); }

  QTemporaryDir folder;
  std::shared_ptr<CameraLog> log = std::make_shared<CameraLog>();
};

TEST_F(CameraOverlayTest, ShowHideShowReusesTheWindowAndRestartsTheCamera) {
  const auto bubble = makeBubble();
  bubble->show();
  QWidget* window = bubble->window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(testing_support::processEventsUntil([&] { return window->isVisible(); }));
  // A first launch with no saved frame opens at the default frame for the available area.
  EXPECT_EQ(window->geometry(), defaultCameraFrame(BubbleScreens::current().available));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(desktopOf(*window), 0xFFFFFFFFu) << "on every desktop";

  bubble->hide();
  EXPECT_FALSE(window->isVisible());
  bubble->show();
  EXPECT_EQ(bubble->window(), window);
  EXPECT_TRUE(window->isVisible());
  // Across show, hide and show, the camera is opened and attached once, started twice and stopped
  // once.
  EXPECT_EQ(log->opened, 1);
  EXPECT_EQ(log->attached, 1);
  EXPECT_EQ(log->starts, 2);
  EXPECT_EQ(log->stops, 1);
}

TEST_F(CameraOverlayTest, TheCameraPictureFillsTheFrameButNotItsHoles) {
  QWidget below;
  // The green window fills the available area, so any hole in the bubble shows green.
  below.setStyleSheet("background: rgb(0, 200, 0)");
  below.setAutoFillBackground(true);
  below.setGeometry(BubbleScreens::current().available);
  below.show();
  ASSERT_TRUE(testing::waitUntilActive(below));

  const auto bubble = makeBubble();
  bubble->show();
  ASSERT_NE(log->sink, nullptr);
  const QColor picture(200, 40, 160);
  log->sink->setVideoFrame(solidFrame(picture));
  ASSERT_TRUE(testing_support::processEventsUntil(
      [&] { return bubble->window()->windowHandle()->isExposed(); }));
  settle();

  const QImage screen = screenshot();
  const QRect frame = bubble->window()->geometry();
  // The holes are computed from the frame's size, relative to its top-left corner, so that corner
  // is added to reach screen points.
  const auto holes = sprocketHoles(QSizeF(frame.size()));
  // (10, 50) from the corner is inside the picture.
  for (const QPoint inside : {frame.center(), frame.topLeft() + QPoint(10, 50)}) {
    EXPECT_TRUE(near(screen.pixelColor(inside), picture)) << screen.pixelColor(inside).name().toStdString();
  }
  for (const QRectF& hole : {holes[0], holes[7]}) {
    const QPoint centre = frame.topLeft() + hole.center().toPoint();
    EXPECT_TRUE(near(screen.pixelColor(centre), QColor(0, 200, 0))) << "a hole shows what is below";
  }
}

TEST_F(CameraOverlayTest, LargeKeepsTheBottomLeftCornerAndIsWhereTheNextLaunchOpens) {
  {
    const auto bubble = makeBubble();
    bubble->show();
    QWidget* window = bubble->window();
    const QRect before = window->geometry();
    const std::unique_ptr<QMenu> menu = bubble->sizeMenu();
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), "Small");
    EXPECT_EQ(menu->actions()[1]->text(), "Medium");
    QAction* large = menu->actions()[2];
    EXPECT_EQ(large->text(), "Large");
    large->trigger();

    // QRect::bottom() is top + height - 1, so the new top keeps the bottom edge: for a top of 500
    // and a height of 200, bottom is 699 and the new top is 400.
    const QRect after(before.left(), before.bottom() + 1 - 300, 300, 300);
    EXPECT_EQ(window->geometry(), after);
    EXPECT_EQ(window->mask(), sprocketMask(QSize(300, 300)));
    EXPECT_EQ(savedFrame(), cameraFrameText(after, BubbleScreens::current().primary));
  }
  // The first bubble has been destroyed by now; the new one reads the saved frame and opens at
  // 300x300.
  const auto relaunched = makeBubble();
  relaunched->show();
  EXPECT_EQ(relaunched->window()->size(), QSize(300, 300));
  EXPECT_EQ(cameraFrameText(relaunched->window()->geometry(), BubbleScreens::current().primary),
            savedFrame());
}

TEST_F(CameraOverlayTest, DraggingMovesTheBubbleAndSavesEveryMove) {
  const auto bubble = makeBubble();
  bubble->show();
  QWidget* window = bubble->window();
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return window->windowHandle()->isExposed(); }));
  settle();
  const QRect before = window->geometry();
  // The pointer drags from the bubble's centre, and the window must follow by exactly (-300,
  // -200).
  testing::drag(before.center(), before.center() - QPoint(300, 200));
  ASSERT_TRUE(testing_support::processEventsUntil(
      [&] { return window->geometry() == before.translated(-300, -200); }))
      << window->geometry().x() << "," << window->geometry().y();
  settle();
  EXPECT_EQ(savedFrame(), cameraFrameText(window->geometry(), BubbleScreens::current().primary));
}

TEST_F(CameraOverlayTest, WithoutACameraShowingFailsWithTheReasonAndBuildsNothing) {
  // On a machine with a video input, openDefaultCamera would find it, so the test is skipped.
  if (!QMediaDevices::videoInputs().isEmpty()) GTEST_SKIP() << "this computer has a camera";
  CameraOverlay bubble(openDefaultCamera, std::make_unique<CameraFrameStore>(settings()));
  // The second attempt shows that a failed show leaves no window behind and fails again the same
  // way.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      bubble.show();
      ADD_FAILURE() << "shown without a camera";
    } catch (const CaptureError& failure) {
      EXPECT_EQ(failure.what(), messages::kNoCameraFound);
    }
    EXPECT_EQ(bubble.window(), nullptr);
  }
}

}  // namespace
}  // namespace host
