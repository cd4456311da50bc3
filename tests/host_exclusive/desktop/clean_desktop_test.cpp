// Clean-desktop mode on a real X server with a window manager: the backdrop windows, seen
// in screenshots, and the restore mark across a killed run.
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "base/files.h"
#include "host/desktop/clean_desktop.h"
#include "support/run_task.h"
#include "tests/host_exclusive/application_end.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using engine::Value;
using engine::ValueMap;

QColor pixelOnScreen(QPoint point) {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(point);
}

bool sameRgb(const QColor& a, const QColor& b) {
  return a.red() == b.red() && a.green() == b.green() && a.blue() == b.blue();
}

// The visible windows that cover a whole screen from below.
int backdropWindowsShown() {
  int count = 0;
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    const bool below = widget->windowFlags().testFlag(Qt::WindowStaysOnBottomHint);
    if (widget->isVisible() && below && widget->screen() &&
        widget->geometry() == widget->screen()->geometry()) {
      ++count;
    }
  }
  return count;
}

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
