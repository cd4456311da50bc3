// Clean-desktop mode on a real X server with a window manager: the backdrop windows, seen
// in screenshots and in the window manager's stacking, and the restore mark across a killed
// run.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "base/files.h"
#include "host/desktop/clean_desktop.h"
#include "host/linux/xcb_connection.h"
#include "host/linux/xcb_monitors.h"
#include "support/run_task.h"
#include "tests/host_exclusive/application_end.h"
#include "tests/host_exclusive/desktop_input.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using engine::Value;
using engine::ValueMap;

// Splits the screen into two monitors side by side while it lives, with `xrandr
// --setmonitor`: the left one keeps the screen's output, the right one has none.
class SplitScreen {
 public:
  SplitScreen() {
    const std::vector<xcb::Monitor> monitors = xcb::activeMonitors(xcb::Connection::open());
    if (monitors.size() != 1) return;
    const xcb::Monitor& whole = monitors.front();
    const int half = whole.width / 2;
    shown_ = set(kLeft, QRect(whole.x, whole.y, half, whole.height), whole.name) &&
             set(kRight, QRect(whole.x + half, whole.y, whole.width - half, whole.height),
                 "none") &&
             testing_support::processEventsUntil(
                 [] { return QGuiApplication::screens().size() == 2; });
  }
  ~SplitScreen() {
    for (const char* name : {kLeft, kRight}) QProcess::execute("xrandr", {"--delmonitor", name});
    testing_support::processEventsUntil([] { return QGuiApplication::screens().size() == 1; });
  }
  SplitScreen(const SplitScreen&) = delete;
  SplitScreen& operator=(const SplitScreen&) = delete;

  // Whether the program sees the two monitors.
  bool shown() const { return shown_; }

 private:
  static constexpr const char* kLeft = "brevanta-left";
  static constexpr const char* kRight = "brevanta-right";

  static bool set(const char* name, QRect area, const std::string& output) {
    // Width/millimetres x height/millimetres + x + y, at about 96 dots an inch.
    const QString geometry = QString("%1/%2x%3/%4+%5+%6")
                                 .arg(area.width())
                                 .arg(area.width() / 4)
                                 .arg(area.height())
                                 .arg(area.height() / 4)
                                 .arg(area.x())
                                 .arg(area.y());
    return QProcess::execute("xrandr", {"--setmonitor", name, geometry,
                                        QString::fromStdString(output)}) == 0;
  }

  bool shown_ = false;
};

// Where the X server has `window` now, in root-window pixels; Qt hears of a move only once
// the window manager has finished it.
QPoint placeOnScreen(const QWidget& window) {
  const xcb::Connection connection = xcb::Connection::open();
  const xcb::Reply<xcb_translate_coordinates_reply_t> place(xcb_translate_coordinates_reply(
      connection.get(),
      xcb_translate_coordinates(connection.get(), xcb_window_t(window.winId()),
                                connection.root(), 0, 0),
      nullptr));
  return place ? QPoint(place->dst_x, place->dst_y) : QPoint();
}

// The managed windows from the bottom of the window manager's stacking to its top.
std::vector<std::uint32_t> stackingBottomToTop() {
  const xcb::Connection connection = xcb::Connection::open();
  const xcb::Reply<xcb_get_property_reply_t> list(xcb_get_property_reply(
      connection.get(),
      xcb_get_property(connection.get(), 0, connection.root(),
                       connection.atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 4096),
      nullptr));
  if (!list || list->format != 32) return {};
  const auto* windows = static_cast<const std::uint32_t*>(xcb_get_property_value(list.get()));
  return {windows, windows + xcb_get_property_value_length(list.get()) / 4};
}

QColor pixelOnScreen(QPoint point) {
  QScreen* screen = QGuiApplication::screenAt(point);
  if (screen == nullptr) return {};
  return screen->grabWindow(0).toImage().pixelColor(point - screen->geometry().topLeft());
}

bool sameRgb(const QColor& a, const QColor& b) {
  return a.red() == b.red() && a.green() == b.green() && a.blue() == b.blue();
}

// The visible windows that cover a whole screen from below.
std::vector<const QWidget*> backdropWindows() {
  std::vector<const QWidget*> found;
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    const bool below = widget->windowFlags().testFlag(Qt::WindowStaysOnBottomHint);
    if (widget->isVisible() && below && widget->screen() &&
        widget->geometry() == widget->screen()->geometry()) {
      found.push_back(widget);
    }
  }
  return found;
}

int backdropWindowsShown() { return int(backdropWindows().size()); }

class CleanDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    CaptureServices services;
    services.cleanDesktop = std::make_unique<CleanDesktop>(path());
    app.startBridge(std::move(services));

    // An ordinary window in front, in a colour of its own.
    window.setStyleSheet("background: white");
    window.setAutoFillBackground(true);
    window.setGeometry(200, 200, 400, 300);
    window.show();
    ASSERT_TRUE(testing_support::processEventsUntil([&] {
      return sameRgb(pixelOnScreen(insideWindow()), Qt::white);
    }));
  }

  fs::path path() const { return folder.path().toStdString(); }
  fs::path restoreFile() const { return path() / "clean-desktop-restore.json"; }
  fs::path backdropFile() const { return path() / "clean-backdrop.png"; }
  QPoint insideWindow() const { return window.geometry().center(); }
  // Far from the test window and from where other programs put theirs.
  QPoint outsideWindow() const {
    return QGuiApplication::primaryScreen()->geometry().bottomRight() - QPoint(20, 20);
  }

  bool screenShows(const QColor& colour) {
    return testing_support::processEventsUntil(
        [&] { return sameRgb(pixelOnScreen(outsideWindow()), colour); });
  }

  Value on(bool engaged) { return Value(ValueMap{{"on", engaged}}); }

  QTemporaryDir folder;
  testing::ApplicationEnd app;
  QWidget window;
};

TEST_F(CleanDesktopTest, EngageCoversEveryScreenBelowOtherWindowsAndRestoreUncovers) {
  EXPECT_EQ(app.call("cleanDesktop", on(true)).code, "");
  EXPECT_EQ(base::readFile(restoreFile()), R"({"wallpapers":{}})");
  EXPECT_TRUE(screenShows(backdropColour()));
  EXPECT_TRUE(sameRgb(pixelOnScreen(insideWindow()), Qt::white));
  EXPECT_EQ(backdropWindowsShown(), QGuiApplication::screens().size());

  // Anything but a boolean true switches the mode off.
  EXPECT_EQ(app.call("cleanDesktop", Value(ValueMap{{"on", "true"}})).code, "");
  EXPECT_EQ(backdropWindowsShown(), 0);
  EXPECT_FALSE(base::fileExists(restoreFile()));
  EXPECT_TRUE(base::fileExists(backdropFile()));
  EXPECT_TRUE(testing_support::processEventsUntil(
      [&] { return !sameRgb(pixelOnScreen(outsideWindow()), backdropColour()); }));
}

TEST_F(CleanDesktopTest, EngagingTwiceKeepsTheFirstMarkAndOneWindowPerScreen) {
  ASSERT_EQ(app.call("cleanDesktop", on(true)).code, "");
  const std::string record = base::readFile(restoreFile());
  const auto written = fs::last_write_time(restoreFile());

  ASSERT_EQ(app.call("cleanDesktop", on(true)).code, "");
  EXPECT_EQ(base::readFile(restoreFile()), record);
  EXPECT_EQ(fs::last_write_time(restoreFile()), written);
  EXPECT_EQ(backdropWindowsShown(), QGuiApplication::screens().size());
}

TEST_F(CleanDesktopTest, ABackdropPictureFromAnEarlierRunIsShownAndKept) {
  QImage green(64, 64, QImage::Format_RGB32);
  green.fill(QColor(0, 200, 0));
  ASSERT_TRUE(green.save(QString::fromStdString(backdropFile().string()), "PNG"));
  const std::string picture = base::readFile(backdropFile());

  ASSERT_EQ(app.call("cleanDesktop", on(true)).code, "");
  EXPECT_TRUE(screenShows(QColor(0, 200, 0)));
  EXPECT_EQ(base::readFile(backdropFile()), picture);
}

// A window manager lifts an undecorated window that fills a monitor above all others while
// the focus is on another monitor (openbox does), and lifts transient windows with the
// windows they belong to: the backdrop must stay below whichever monitor the focus is on.
TEST_F(CleanDesktopTest, TheBackdropStaysBelowWhicheverMonitorHasTheFocusedWindow) {
  SplitScreen split;
  ASSERT_TRUE(split.shown());

  // The palette's place: an ordinary window of the program, with the keyboard, dragged by
  // its title bar as a user does, onto the right monitor and then across the boundary.
  QWidget palette;
  palette.setStyleSheet("background: rgb(0, 0, 200)");
  palette.setAutoFillBackground(true);
  palette.setGeometry(620, 300, 300, 400);  // beside the window on the left monitor
  palette.show();
  ASSERT_TRUE(testing::waitUntilActive(palette));
  // By the title bar, step by step as a hand does.
  const auto dragTo = [&](int left) {
    const QRect frame = palette.frameGeometry();
    const QPoint grip(frame.left() + 60, (frame.top() + palette.geometry().top()) / 2);
    const int start = placeOnScreen(palette).x();
    const int end = start + left - frame.left();
    const auto at = [](QPoint point) {
      return QStringList{QString::number(point.x()), QString::number(point.y())};
    };
    // The window manager takes the pointer once it has left the press by a few pixels and
    // follows the moves after that, so step until the window moves.
    const int step = end > start ? 10 : -10;
    testing::xdotool(QStringList{"mousemove"} + at(grip) + QStringList{"mousedown", "1"});
    for (int steps = 1; steps <= 30 && placeOnScreen(palette).x() == start; ++steps) {
      testing::xdotool(QStringList{"mousemove"} + at(grip + QPoint(steps * step, 0)));
      testing_support::processEventsUntil([&] { return placeOnScreen(palette).x() != start; },
                                          std::chrono::milliseconds(200));
    }
    ASSERT_NE(placeOnScreen(palette).x(), start);
    testing::xdotool(QStringList{"mousemove"} + at(grip + QPoint(end - start, 0)));
    ASSERT_TRUE(testing_support::processEventsUntil(
        [&] { return placeOnScreen(palette).x() == end; }));
    testing::xdotool({"mouseup", "1"});
    ASSERT_TRUE(testing_support::processEventsUntil(
        [&] { return palette.frameGeometry().left() == left; }));
    testing::settle();
  };
  const auto everyWindowShows = [&] {
    ASSERT_EQ(backdropWindowsShown(), 2);
    std::vector<std::uint32_t> stacking;
    const auto place = [&](const QWidget& widget) {
      return std::find(stacking.begin(), stacking.end(), std::uint32_t(widget.winId())) -
             stacking.begin();
    };
    // The window manager lists the backdrop windows once it has taken them on.
    ASSERT_TRUE(testing_support::processEventsUntil([&] {
      stacking = stackingBottomToTop();
      const auto backdrops = backdropWindows();
      return std::all_of(backdrops.begin(), backdrops.end(), [&](const QWidget* backdrop) {
        return place(*backdrop) < std::ptrdiff_t(stacking.size());
      });
    }));
    for (const QWidget* backdrop : backdropWindows()) {
      EXPECT_LT(place(*backdrop), place(window));
      EXPECT_LT(place(*backdrop), place(palette));
    }
    EXPECT_TRUE(sameRgb(pixelOnScreen(insideWindow()), Qt::white));
    const QColor inPalette = pixelOnScreen(palette.geometry().center());
    EXPECT_TRUE(sameRgb(inPalette, QColor(0, 0, 200))) << inPalette.name().toStdString();
    EXPECT_TRUE(screenShows(backdropColour()));
  };

  const int half = QGuiApplication::primaryScreen()->virtualGeometry().width() / 2;
  for (const int left : {half + 340, half - 100}) {
    SCOPED_TRACE(left);
    dragTo(left);
    ASSERT_EQ(app.call("cleanDesktop", on(true)).code, "");
    everyWindowShows();
    // Back to the left monitor and again where it was, while the desktop is clean.
    dragTo(620);
    everyWindowShows();
    dragTo(left);
    everyWindowShows();
    ASSERT_EQ(app.call("cleanDesktop", on(false)).code, "");
  }
}

// The killed run's windows go with its connection to the X server; only the mark remains.
TEST(CleanDesktopRestartTest, AKilledRunLeavesTheMarkAndTheNextStartRestoresBeforeAnswering) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child process runs this test again from the top and finds the folder through
  // the environment.
  constexpr const char* kFolderVariable = "BREVANTA_TEST_CLEAN_DESKTOP_FOLDER";
  std::optional<QTemporaryDir> temporary;
  if (qEnvironmentVariableIsEmpty(kFolderVariable)) {
    temporary.emplace();
    qputenv(kFolderVariable, temporary->path().toUtf8());
  }
  const fs::path folder = qEnvironmentVariable(kFolderVariable).toStdString();

  EXPECT_EXIT(
      {
        CleanDesktop desktop(folder);
        desktop.engage();
        QCoreApplication::processEvents();
        std::raise(SIGKILL);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  qunsetenv(kFolderVariable);
  ASSERT_TRUE(base::fileExists(folder / "clean-desktop-restore.json"));

  testing::ApplicationEnd app;
  CaptureServices services;
  services.cleanDesktop = std::make_unique<CleanDesktop>(folder);
  app.startBridge(std::move(services));
  EXPECT_FALSE(base::fileExists(folder / "clean-desktop-restore.json"));
  const testing::Answer first = app.call("cleanDesktop", Value(ValueMap{{"on", false}}));
  EXPECT_EQ(first.code, "");
  EXPECT_TRUE(base::fileExists(folder / "clean-backdrop.png"));
}

}  // namespace
}  // namespace host
