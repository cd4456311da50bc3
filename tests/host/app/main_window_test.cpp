// The main window on a real display (or Qt's offscreen one): its sizes, its surface
// resizes over the capture channel, bringing it forward, and quitting by closing it.
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "engine/method_channel.h"
#include "host/app/app_shell.h"
#include "host/app/main_window.h"
#include "host/bridge/capture_bridge.h"
#include "support/run_task.h"

namespace host {
namespace {

using engine::Value;
using engine::ValueMap;

// Frame size minus client size gives the decoration size, which is empty until a window manager
// has framed the window.
QSize decorationsOf(const QWidget& window) {
  return window.frameGeometry().size() - window.geometry().size();
}

// The minimum is expressed in frame terms: the test expects the minW and minH sent to setWindow to
// come back through this function.
QSize minimumFrameOf(const QWidget& window) {
  return window.minimumSize() + decorationsOf(window);
}

// Shows the window and waits until the window manager has framed it.
void showFramed(MainWindow& window) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The result is ignored; where no decorations are drawn, the wait simply ends after two seconds
  // and the sizes below still apply.
  testing_support::processEventsUntil(
      [&] { return !decorationsOf(window).isEmpty(); }, std::chrono::seconds(2));
}

TEST(MainWindow, OpensAtItsContentSizeCentredWithItsMinimumFrame) {
  // Empty capture services and an empty player factory, so no player view is registered.
  MainWindow window(CaptureServices{}, {});
  EXPECT_EQ(window.centralWidget(), window.engine().content());
  showFramed(window);

  // The content opens at 420 by 640, while the frame can shrink down to 380 by 540.
  EXPECT_EQ(window.centralWidget()->size(), QSize(420, 640));
  EXPECT_EQ(minimumFrameOf(window), QSize(380, 540));
  const QPoint offCentre =
      window.frameGeometry().center() - window.screen()->availableGeometry().center();
  // Allows an offset up to the decorations plus 2 px of rounding; with no decorations, that is 2
  // px either way.
  const QSize tolerance = decorationsOf(window) + QSize(2, 2);
  EXPECT_LE(std::abs(offCentre.x()), tolerance.width());
  EXPECT_LE(std::abs(offCentre.y()), tolerance.height());
}

TEST(MainWindow, SetWindowKeepsTheTopEdgeAndStaysOnTheScreen) {
  MainWindow window(CaptureServices{}, {});
  showFramed(window);
  const QRect area = window.screen()->availableGeometry();
  if (area.height() < 1000) GTEST_SKIP() << "needs a screen on which 1100 × 740 fits below the top";
  const int top = window.frameGeometry().top();
  // The method goes through the application's messenger on the bridge's channel, the same way the
  // application sends it.
  const engine::MethodChannel app(window.engine().appMessenger(), CaptureBridge::kChannelName);

  const Value reply = testing_support::runTask(app.invokeMethod(
      "setWindow", ValueMap{{"w", 1100}, {"h", 740}, {"minW", 900}, {"minH", 620}}));
  // A successful setWindow replies with null.
  EXPECT_EQ(reply, Value());
  ASSERT_TRUE(testing_support::processEventsUntil(
      [&] { return window.centralWidget()->size() == QSize(1100, 740); }));
  // The window grows downward from the same top edge instead of staying centred.
  EXPECT_EQ(window.frameGeometry().top(), top);
  EXPECT_EQ(minimumFrameOf(window), QSize(900, 620));

  // 5000 by 4000 is larger than the screen, so the test expects the frame width to clamp to the
  // available area and the whole frame to stay inside it.
  testing_support::runTask(app.invokeMethod(
      "setWindow", ValueMap{{"w", 5000}, {"h", 4000}, {"minW", 380}, {"minH", 540}}));
  ASSERT_TRUE(testing_support::processEventsUntil(
      [&] { return window.frameGeometry().width() == area.width(); }));
  EXPECT_TRUE(area.contains(window.frameGeometry())) << "frame outside the visible area";
}

class FakePlayer final : public PlayerEndpoint {
 public:
  engine::PlatformViewRegistry::Factory viewFactory() override {
    // Names the view, so the test can tell the fake's widget apart from any other.
    return [](QWidget* parent) {
      auto* view = new QWidget(parent);
      view->setObjectName(QStringLiteral("player view"));
      return view;
    };
  }
};

TEST(MainWindow, RegistersThePlayerViewOnlyWhenThereIsAPlayer) {
  QWidget parent;
  MainWindow withPlayer(CaptureServices{},
                        [](engine::BinaryMessenger&) { return std::make_unique<FakePlayer>(); });
  QWidget* view = withPlayer.engine().views().createView(MainWindow::kPlayerViewType, &parent);
  // ASSERT before objectName(), so a missing view ends the test instead of dereferencing null.
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->objectName(), QStringLiteral("player view"));

  MainWindow withoutPlayer(CaptureServices{}, {});
  // Without a player factory, the view type is unregistered and createView yields null.
  EXPECT_EQ(withoutPlayer.engine().views().createView(MainWindow::kPlayerViewType, &parent),
            nullptr);
}

TEST(MainWindow, ShowMainWindowCentresOnlyAWindowThatLiesOnNoScreen) {
  MainWindow window(CaptureServices{}, {});
  showFramed(window);
  window.move(60, 70);
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return window.pos() == QPoint(60, 70); }));
  // A window that is already on a screen keeps its position.
  AppShell::showMainWindow();
  testing_support::drainEvents();
  EXPECT_EQ(window.pos(), QPoint(60, 70));

  // Moving the window far beyond every screen is the one case in which showMainWindow is expected
  // to move it back.
  window.move(-20000, -20000);
  testing_support::drainEvents();
  AppShell::showMainWindow();
  ASSERT_TRUE(testing_support::processEventsUntil([&] {
    return window.screen()->geometry().intersects(window.frameGeometry());
  }));
  EXPECT_TRUE(window.isVisible());
}

TEST(MainWindow, ClosingTheWindowQuitsTheProgram) {
  MainWindow window(CaptureServices{}, {});
  showFramed(window);
  // Posting the close with a zero timer lets it run inside the event loop started below.
  QTimer::singleShot(0, &window, [&] { window.close(); });
  // Ends a loop that closing failed to end, with a code the test can tell apart.
  QTimer::singleShot(std::chrono::seconds(10), [] { QCoreApplication::exit(7); });
  // A 0 exit code means closing the window ended the loop; the fallback timer would give 7.
  EXPECT_EQ(QApplication::exec(), 0);
}

}  // namespace
}  // namespace host
