// The annotation sheet on a real X server with a window manager (and no compositor): what
// the screen shows, where clicks go, and the dismissal the application hears.
#include <algorithm>
#include <string>

#include <QMouseEvent>
#include <QProcess>
#include <QWidget>
#include <gtest/gtest.h>

#include "host/overlays/annotate_overlay.h"
#include "host/overlays/annotate_view.h"
#include "host/overlays/overlay_screen.h"
#include "tests/host_exclusive/application_end.h"
#include "tests/host_exclusive/desktop_input.h"

namespace host {
namespace {

using engine::Value;
using engine::ValueMap;
using testing::drag;
using testing::near;
using testing::screenshot;
using testing::settle;
using testing::waitUntilActive;
using testing::xdotool;

const QColor kStrokeColour = QColor::fromRgbF(0.86f, 0.28f, 0.22f);
const QColor kBelowColour(0, 200, 0);

// An ordinary window under the sheet that counts the clicks it gets.
class WindowBelow final : public QWidget {
 public:
  WindowBelow() {
    setStyleSheet("background: rgb(0, 200, 0)");
    setAutoFillBackground(true);
    setGeometry(0, 0, 1000, 800);
  }
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class AnnotateOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    below.show();
    ASSERT_TRUE(waitUntilActive(below));
    CaptureServices services;
    services.makeAnnotateOverlay = [this](std::function<void()> onDismiss) {
      auto made = std::make_unique<ScreenAnnotateOverlay>(std::move(onDismiss));
      overlay = made.get();
      return made;
    };
    app.startBridge(std::move(services));
  }

  // Switches the sheet on and waits until it has the keyboard.
  AnnotateView& open() {
    EXPECT_EQ(app.call("annotate", ValueMap{{"on", true}}).value, Value());
    AnnotateView* sheet = overlay != nullptr ? overlay->sheet() : nullptr;
    EXPECT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet != nullptr && waitUntilActive(*sheet));
    return *sheet;
  }

  int dismissals() const {
    return int(std::count(app.hostCalls.begin(), app.hostCalls.end(), "annotateDismissed"));
  }

  WindowBelow below;
  testing::ApplicationEnd app;
  ScreenAnnotateOverlay* overlay = nullptr;  // owned by the bridge
};

TEST_F(AnnotateOverlayTest, AnArrowShowsInTheStrokeColourOverTheWindowsBelow) {
  AnnotateView& sheet = open();
  xdotool({"key", "a"});
  drag({100, 100}, {300, 100});
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return sheet.strokes().size() == 1; }));
  EXPECT_EQ(sheet.strokes().front().tool, AnnotateTool::arrow);
  settle();

  const QImage screen = screenshot();
  for (const QPoint point : {QPoint(110, 100), QPoint(200, 100), QPoint(298, 100),
                             QPoint(286, 93), QPoint(286, 107), QPoint(292, 96)}) {
    SCOPED_TRACE(point.x());
    SCOPED_TRACE(point.y());
    EXPECT_TRUE(near(screen.pixelColor(point), kStrokeColour)) << screen.pixelColor(point).name().toStdString();
  }
  // Away from the arrow the window below still shows, not a black sheet.
  for (const QPoint point : {QPoint(200, 140), QPoint(500, 400), QPoint(280, 100 + 14)}) {
    SCOPED_TRACE(point.x());
    EXPECT_TRUE(near(screen.pixelColor(point), kBelowColour)) << screen.pixelColor(point).name().toStdString();
  }
}

TEST_F(AnnotateOverlayTest, ClicksStoreNothingAndNeverReachTheWindowsBelow) {
  AnnotateView& sheet = open();
  xdotool({"mousemove", "600", "500", "click", "1"});
  xdotool({"mousemove", "50", "700", "click", "1"});
  drag({400, 300}, {450, 350});
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return sheet.strokes().size() == 1; }));
  EXPECT_EQ(sheet.strokes().front().tool, AnnotateTool::pen);
  EXPECT_EQ(below.presses, 0);

  xdotool({"key", "c"});
  EXPECT_TRUE(testing_support::processEventsUntil([&] { return sheet.strokes().empty(); }));
}

TEST_F(AnnotateOverlayTest, EscapeClosesTheSheetAndTellsTheApplicationOnce) {
  open();
  drag({400, 300}, {450, 350});
  xdotool({"key", "Escape"});
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return dismissals() > 0; }));
  xdotool({"key", "Escape"});
  settle();
  EXPECT_EQ(dismissals(), 1);
  EXPECT_TRUE(near(screenshot().pixelColor(425, 325), kBelowColour)) << "the drawing is gone";

  // The next sheet starts empty, with the pen.
  AnnotateView& next = open();
  EXPECT_TRUE(next.strokes().empty());
  EXPECT_EQ(next.tool(), AnnotateTool::pen);
}

TEST_F(AnnotateOverlayTest, SwitchedOnTwiceKeepsTheDrawingAndOffClosesSilently) {
  AnnotateView& sheet = open();
  drag({400, 300}, {450, 350});
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return sheet.strokes().size() == 1; }));
  EXPECT_EQ(&open(), &sheet);
  EXPECT_EQ(sheet.strokes().size(), 1);

  EXPECT_EQ(app.call("annotate", ValueMap{{"on", false}}).value, Value());
  settle();
  EXPECT_EQ(dismissals(), 0);
  EXPECT_TRUE(near(screenshot().pixelColor(425, 325), kBelowColour));
}

TEST_F(AnnotateOverlayTest, UnderACompositorTheSheetIsANearlyClearWindowThatTakesEveryClick) {
  QProcess compositor;
  compositor.start("xcompmgr", {});
  ASSERT_TRUE(compositor.waitForStarted());
  ASSERT_TRUE(testing_support::processEventsUntil([] { return compositorRunning(); }));

  AnnotateView& sheet = open();
  EXPECT_TRUE(sheet.testAttribute(Qt::WA_TranslucentBackground));
  xdotool({"key", "a"});
  drag({100, 100}, {300, 100});
  xdotool({"mousemove", "600", "500", "click", "1"});
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return sheet.strokes().size() == 1; }));
  settle();
  EXPECT_EQ(below.presses, 0);
  const QImage screen = screenshot();
  for (const QPoint point : {QPoint(200, 100), QPoint(286, 93), QPoint(286, 107)}) {
    EXPECT_TRUE(near(screen.pixelColor(point), kStrokeColour)) << screen.pixelColor(point).name().toStdString();
  }
  EXPECT_TRUE(near(screen.pixelColor(500, 400), kBelowColour)) << screen.pixelColor(500, 400).name().toStdString();

  app.call("annotate", ValueMap{{"on", false}});
  compositor.terminate();
  compositor.waitForFinished();
  EXPECT_TRUE(testing_support::processEventsUntil([] { return !compositorRunning(); }));
}

}  // namespace
}  // namespace host
