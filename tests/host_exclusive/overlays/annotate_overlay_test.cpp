// The annotation sheet on a real X server with a window manager (and no compositor): what
// the screen shows, where clicks go, and the dismissal the application hears.
#include <algorithm>
#include <optional>
#include <string>

#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "host/desktop/clean_desktop.h"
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

// Screenshots are compared with this colour through near, which allows a small difference in each
// channel, so stroke pixels need not match it to the last bit.
const QColor kStrokeColour = QColor::fromRgbF(0.86f, 0.28f, 0.22f);
// The xev window below is white, so a white pixel shows that the sheet left that spot uncovered.
const QColor kBelowColour(Qt::white);

// Another program's window under the sheet, white, that reports the clicks it gets.
class OtherProgram {
 public:
  // The xev window covers 0..1000 by 0..800 and logs only button events. xdotool's search with
  // --sync blocks until a visible window with exactly that name exists, so shown_ is true only
  // when the process started and the window is mapped.
  OtherProgram() {
    events_.start("xev", {"-name", "brevanta-below", "-geometry", "1000x800+0+0", "-event",
                          "button"});
    shown_ = events_.waitForStarted() &&
             QProcess::execute("xdotool", {"search", "--sync", "--onlyvisible", "--name",
                                           "^brevanta-below$"}) == 0;
  }
  // The window is gone before the test ends, so each test's search finds only its own window.
  ~OtherProgram() {
    events_.terminate();
    events_.waitForFinished();
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  bool shown() const { return shown_; }
  // readAllStandardOutput hands back only what is new since the last read, so output_ keeps the
  // whole log and the count covers every press since the window opened.
  int presses() {
    output_ += events_.readAllStandardOutput();
    return int(output_.count("ButtonPress event"));
  }

 private:
  QProcess events_;
  QByteArray output_;
  bool shown_ = false;
};

// A compositing manager while it lives.
class Compositor {
 public:
  // running_ is true only once compositorRunning reports a compositor, so a test that asserts
  // running() can rely on the sheet's translucent form.
  Compositor() {
    process_.start("xcompmgr", {});
    running_ = process_.waitForStarted() &&
               testing_support::processEventsUntil([] { return compositorRunning(); });
  }
  ~Compositor() {
    process_.terminate();
    process_.waitForFinished();
    // The next test must start on an uncomposited screen, where the sheet is shaped instead.
    EXPECT_TRUE(testing_support::processEventsUntil([] { return !compositorRunning(); }));
  }
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  bool running() const { return running_; }

 private:
  QProcess process_;
  bool running_ = false;
};

class AnnotateOverlayTest : public ::testing::Test {
 protected:
  // The test stops early without the xev window or the folder. The factory keeps a raw pointer to
  // the overlay it makes, so tests can reach its sheet while the bridge owns it.
  void SetUp() override {
    ASSERT_TRUE(below.shown());
    ASSERT_TRUE(cleanDesktopFolder.isValid());
    CaptureServices services;
    services.cleanDesktop = std::make_unique<CleanDesktop>(cleanDesktopFolder.path().toStdString());
    services.makeAnnotateOverlay = [this](std::function<void()> onDismiss) {
      auto made = std::make_unique<ScreenAnnotateOverlay>(std::move(onDismiss));
      overlay = made.get();
      return made;
    };
    app.startBridge(std::move(services));
  }

  // Switches the sheet on and waits until it has the keyboard.
  AnnotateView& open() {
    // The overlay exists only after this call has run the factory, so overlay is read after it.
    EXPECT_EQ(app.call("annotate", ValueMap{{"on", true}}).value, Value());
    AnnotateView* sheet = overlay != nullptr ? overlay->sheet() : nullptr;
    EXPECT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet != nullptr && waitUntilActive(*sheet));
    return *sheet;
  }

  int dismissals() const {
    // Counts the "annotateDismissed" calls the application side received, each one a separate
    // entry.
    return int(std::count(app.hostCalls.begin(), app.hostCalls.end(), "annotateDismissed"));
  }

  // Members are destroyed in reverse order, so the application side and its overlay go before the
  // folder and the xev window.
  OtherProgram below;
  QTemporaryDir cleanDesktopFolder;
  testing::ApplicationEnd app;
  ScreenAnnotateOverlay* overlay = nullptr;  // owned by the bridge
};

TEST_F(AnnotateOverlayTest, AnArrowShowsInTheStrokeColourOverTheWindowsBelow) {
  AnnotateView& sheet = open();
  // The "a" key picks the arrow tool. The check on strokes().front() below confirms that the key
  // reached the sheet before the drag.
  xdotool({"key", "a"});
  drag({100, 100}, {300, 100});
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return sheet.strokes().size() == 1; }));
  EXPECT_EQ(sheet.strokes().front().tool, AnnotateTool::arrow);
  // Waits for the window manager and server, so the screenshot shows the painted arrow.
  settle();

  const QImage screen = screenshot();
  // The shaft runs at y 100 from 100 to 300. The last three points are in the head: x 286 is 14
  // pixels behind the end, and y 93 and 107 are 7 pixels either side of the shaft.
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
  // Every pixel is the stroke's or the window's: the slanted barbs have no dark edge.
  int strayPixels = 0;
  // This box reaches 10 pixels past the drag's ends and 20 above and below the shaft, so it holds
  // the whole arrow and a margin of window.
  for (int y = 80; y <= 120; ++y) {
    for (int x = 90; x <= 310; ++x) {
      const QColor pixel = screen.pixelColor(x, y);
      if (!near(pixel, kStrokeColour) && !near(pixel, kBelowColour)) ++strayPixels;
    }
  }
  EXPECT_EQ(strayPixels, 0);
}

TEST_F(AnnotateOverlayTest, ClicksStoreNothingAndNeverReachTheWindowsBelow) {
  AnnotateView& sheet = open();
  // The two clicks do not move the pointer, so they draw nothing. Only the drag adds a stroke,
  // with the pen as the default tool, and xev sees no press at all.
  xdotool({"mousemove", "600", "500", "click", "1"});
  xdotool({"mousemove", "50", "700", "click", "1"});
  drag({400, 300}, {450, 350});
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return sheet.strokes().size() == 1; }));
  EXPECT_EQ(sheet.strokes().front().tool, AnnotateTool::pen);
  EXPECT_EQ(below.presses(), 0);

  // The "c" key clears every stroke.
  xdotool({"key", "c"});
  EXPECT_TRUE(testing_support::processEventsUntil([&] { return sheet.strokes().empty(); }));
}

TEST_F(AnnotateOverlayTest, EscapeClosesTheSheetAndTellsTheApplicationOnce) {
  open();
  drag({400, 300}, {450, 350});
  xdotool({"key", "Escape"});
  // The second Escape is sent only after the first dismissal is heard, so it reaches a closed
  // sheet and must not count again.
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return dismissals() > 0; }));
  xdotool({"key", "Escape"});
  settle();
  EXPECT_EQ(dismissals(), 1);
  // (425, 325) is the middle of the drag from (400, 300) to (450, 350).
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
  // Opening an open sheet returns the same object and keeps its strokes.
  EXPECT_EQ(&open(), &sheet);
  EXPECT_EQ(sheet.strokes().size(), 1);

  // Switching off from the application side sends no annotateDismissed.
  EXPECT_EQ(app.call("annotate", ValueMap{{"on", false}}).value, Value());
  settle();
  EXPECT_EQ(dismissals(), 0);
  EXPECT_TRUE(near(screenshot().pixelColor(425, 325), kBelowColour));
}

// The palette's stop stays within reach while the user draws.
TEST_F(AnnotateOverlayTest, TheProgramsOwnWindowsKeepTheirClicksUnderEitherSheet) {
  QPushButton stop("Stop");
  int stops = 0;
  QObject::connect(&stop, &QPushButton::clicked, [&] { ++stops; });
  // x 1300 is beyond the xev window, so a click that reaches the button can't be mistaken for one
  // on the window below.
  stop.setGeometry(1300, 300, 200, 100);
  stop.show();
  ASSERT_TRUE(testing_support::processEventsUntil(
      [&] { return stop.windowHandle() != nullptr && stop.windowHandle()->isExposed(); }));

  // The first pass uses the shaped sheet and the second the translucent one. stops is never reset,
  // so the second pass waits for a total of 2.
  for (const bool composited : {false, true}) {
    SCOPED_TRACE(composited ? "translucent" : "shaped");
    std::optional<Compositor> compositor;
    if (composited) {
      compositor.emplace();
      ASSERT_TRUE(compositor->running());
    }
    AnnotateView& sheet = open();
    EXPECT_EQ(sheet.testAttribute(Qt::WA_TranslucentBackground), composited);
    const QPoint button = stop.geometry().center();
    xdotool({"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1"});
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return stops == (composited ? 2 : 1); }));
    // The rest of the screen is still the sheet's, and drawing on it gives it back the keys.
    drag({400, 300}, {450, 350});
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return sheet.strokes().size() == 1; }));
    EXPECT_EQ(below.presses(), 0);
    xdotool({"key", "c"});
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return sheet.strokes().empty(); }));
    // The sheet is switched off before the compositor ends with this pass's scope.
    app.call("annotate", ValueMap{{"on", false}});
  }
}

// The backdrop of a clean desktop takes the clicks over the desktop from everyone but the
// sheet.
TEST_F(AnnotateOverlayTest, OnACleanDesktopTheSheetDrawsOverTheBackdrop) {
  // An empty code means that the clean desktop was switched on.
  ASSERT_EQ(app.call("cleanDesktop", ValueMap{{"on", true}}).code, "");
  AnnotateView& sheet = open();
  // The drag lies beyond the xev window, where only the backdrop is below. A stroke colour at its
  // midpoint (1400, 925) shows that the sheet lies above the backdrop.
  drag({1300, 900}, {1500, 950});
  EXPECT_TRUE(testing_support::processEventsUntil([&] { return sheet.strokes().size() == 1; }));
  settle();
  EXPECT_TRUE(near(screenshot().pixelColor(1400, 925), kStrokeColour));
  // Switched off in the reverse order of switching on.
  app.call("annotate", ValueMap{{"on", false}});
  app.call("cleanDesktop", ValueMap{{"on", false}});
}

TEST_F(AnnotateOverlayTest, UnderACompositorTheSheetIsANearlyClearWindowThatTakesEveryClick) {
  Compositor compositor;
  ASSERT_TRUE(compositor.running());

  AnnotateView& sheet = open();
  EXPECT_TRUE(sheet.testAttribute(Qt::WA_TranslucentBackground));
  xdotool({"key", "a"});
  drag({100, 100}, {300, 100});
  // The click at (600, 500) is over the xev window, yet presses must stay 0 even though the sheet
  // is nearly clear.
  xdotool({"mousemove", "600", "500", "click", "1"});
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return sheet.strokes().size() == 1; }));
  settle();
  EXPECT_EQ(below.presses(), 0);
  const QImage screen = screenshot();
  for (const QPoint point : {QPoint(200, 100), QPoint(286, 93), QPoint(286, 107)}) {
    EXPECT_TRUE(near(screen.pixelColor(point), kStrokeColour)) << screen.pixelColor(point).name().toStdString();
  }
  // (500, 400) is away from the arrow, and white there shows that the window below is visible
  // through the sheet.
  EXPECT_TRUE(near(screen.pixelColor(500, 400), kBelowColour)) << screen.pixelColor(500, 400).name().toStdString();

  app.call("annotate", ValueMap{{"on", false}});
}

}  // namespace
}  // namespace host
