/*
 * Tests the host's capture planning. makeCaptureFilter picks a display or a window from a
 * ShareableContent snapshot and lists the own windows to hide. outputPixelSize and capturedPixels
 * turn a filter and an optional region into pixel rectangles and sizes. partOnDisplays and
 * planCapture clip a region to where the displays lie, and pixelsOf and pointsOf convert between
 * points and pixels. Failures surface as CaptureError, whose text failureOf captures. The last
 * test queries the live X desktop through queryShareableContent; the others work on content built
 * by hand.
 */
#include "host/desktop/capture_filter.h"

#include <cstdint>
#include <limits>

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include "host/contract/capture_error.h"
#include "host/linux/xcb_monitors.h"
#include "support/run_task.h"

namespace host {
namespace {

// Every window shares the same frame, role and title; only id and owner vary, so the cases tell
// windows apart by those alone.
ShareableWindow window(std::uint32_t id, std::optional<std::string> owner) {
  return {id, {10, 20, 800, 600}, WindowRole::normal, std::move(owner), "title"};
}

// Two displays side by side, the second starting at x 1512. Windows 7 and 9 share one owner class,
// 8 has another owner and 10 has none; the exclusion cases below rely on exactly these ids.
ShareableContent sampleContent() {
  ShareableContent content;
  content.displays = {{101, "DP-1", {0, 0, 1512, 982}}, {102, "HDMI-1", {1512, 0, 1920, 1080}}};
  content.windows = {window(7, "Brevanta"), window(8, "Firefox"), window(9, "Brevanta"),
                     window(10, std::nullopt)};
  return content;
}

// Returns the CaptureError text, or "no failure" when the action returns normally. Any other
// exception escapes and fails the test.
std::string failureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const CaptureError& error) {
    return error.what();
  }
  return "no failure";
}

TEST(CaptureFilter, DisplayLeavesOutOwnWindowsButKeepsTheBubble) {
  struct Case {
    const char* name;
    std::string kind;
    std::optional<std::int64_t> bubble;
    std::optional<std::string_view> ownClass;
    std::vector<std::uint32_t> excluded;
  };
  // Rows: with the own class given, windows 7 and 9 are excluded. Bubble id 9 keeps window 9 in
  // the picture, while 8 belongs to another owner, so naming it changes nothing. Without an own
  // class, the ownerless window 10 counts as own.
  const Case cases[] = {
      {"display hides every own window", "display", std::nullopt, "Brevanta", {7, 9}},
      {"region behaves like display", "region", std::nullopt, "Brevanta", {7, 9}},
      {"visible bubble stays in the picture", "display", 9, "Brevanta", {7}},
      {"a bubble id of another program changes nothing", "display", 8, "Brevanta", {7, 9}},
      {"without a class of our own, classless windows are ours", "display", std::nullopt,
       std::nullopt, {10}},
  };
  for (const Case& c : cases) {
    const CaptureFilter filter = makeCaptureFilter(sampleContent(), c.kind, 102, c.bubble, c.ownClass);
    // For "display" and "region" the filter targets the whole display, and its frame is copied
    // from the content.
    EXPECT_EQ(filter.target, CaptureFilter::Target::display) << c.name;
    EXPECT_EQ(filter.id, 102u) << c.name;
    EXPECT_EQ(filter.frame, (PixelRect{1512, 0, 1920, 1080})) << c.name;
    EXPECT_EQ(filter.excludedWindows, c.excluded) << c.name;
  }
}

TEST(CaptureFilter, AnyOtherKindSelectsOneWindowEvenOurOwn) {
  // The kind is compared case-sensitively: "Display" falls through to the window branch like any
  // unknown kind.
  for (const std::string kind : {"window", "Display", "anything"}) {
    const CaptureFilter filter = makeCaptureFilter(sampleContent(), kind, 7, std::nullopt);
    EXPECT_EQ(filter.target, CaptureFilter::Target::window) << kind;
    EXPECT_EQ(filter.id, 7u);
    EXPECT_EQ(filter.frame, (PixelRect{10, 20, 800, 600}));
    // Selecting window 7, which is an own window, still excludes nothing.
    EXPECT_TRUE(filter.excludedWindows.empty());
  }
}

TEST(CaptureFilter, UnknownSourcesFailWithTheirTexts) {
  // An id is looked up only in the list that matches the kind: 7 is a window, not a display, and
  // 101 is a display, not a window.
  EXPECT_EQ(failureOf([] { makeCaptureFilter(sampleContent(), "display", 7, std::nullopt); }),
            "Display no longer available.");
  EXPECT_EQ(failureOf([] { makeCaptureFilter(sampleContent(), "region", 555, std::nullopt); }),
            "Display no longer available.");
  EXPECT_EQ(failureOf([] { makeCaptureFilter(sampleContent(), "window", 101, std::nullopt); }),
            "Window no longer available \u2014 was it closed?");
}

TEST(CaptureFilter, PixelSizeUsesTheRegionWhenGiven) {
  const CaptureFilter filter = makeCaptureFilter(sampleContent(), "region", 101, std::nullopt);
  // Sizes come out even: a 641x361 region gives 640x360. With a width limit of 756, the 1512x982
  // display halves to 756x491, reported as 490.
  EXPECT_EQ(outputPixelSize(filter, std::nullopt, 1920), (PixelSize{1512, 982}));
  EXPECT_EQ(outputPixelSize(filter, PointRect{5, 5, 641, 361}, 1920), (PixelSize{640, 360}));
  EXPECT_EQ(outputPixelSize(filter, std::nullopt, 756), (PixelSize{756, 490}));
}

// On a 200 % desktop a region counts in points, two pixels each: it is grabbed and sized
// in pixels from the display's corner, while frames are pixels already.
TEST(CaptureFilter, OnAScaledDesktopRegionsArePointsAndFramesPixels) {
  ShareableContent content = sampleContent();
  content.pointPixelScale = 2;
  content.displays = {{101, "DP-1", {0, 0, 3024, 1964}}, {102, "HDMI-1", {3024, 0, 3840, 2160}}};
  struct Case {
    const char* what;
    std::string kind;
    std::int64_t id;
    std::optional<PointRect> region;
    PixelRect captured;
    PixelSize size;
  };
  // Traces at scale 2: region {10,20,641,361} on display 102 becomes pixels at x 3024 + 20 = 3044,
  // y 40, sized 1282x722. The 3024x1964 display capped to width 1920 has height 1964*1920/3024,
  // about 1247, reported as the even 1246. A window is grabbed from its own origin 0,0.
  const Case cases[] = {
      {"a whole display, capped", "display", 101, std::nullopt, {0, 0, 3024, 1964}, {1920, 1246}},
      {"a region of the second display", "region", 102, PointRect{10, 20, 641, 361},
       {3044, 40, 1282, 722}, {1282, 722}},
      {"a region of the first display, capped", "region", 101, PointRect{100, 200, 1200, 600},
       {200, 400, 2400, 1200}, {1920, 960}},
      {"a window, in its own pixels", "window", 8, std::nullopt, {0, 0, 800, 600}, {800, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CaptureFilter filter = makeCaptureFilter(content, c.kind, c.id, std::nullopt);
    // The content's scale is carried into the filter, which later steps read instead of the
    // content.
    EXPECT_EQ(filter.pointPixelScale, 2.0f);
    EXPECT_EQ(capturedPixels(filter, c.region), c.captured);
    EXPECT_EQ(outputPixelSize(filter, c.region, 1920), c.size);
  }
}

// Three monitors side by side, the second lower than the first, a gap before the third.
std::vector<ShareableDisplay> threeDisplays() {
  return {{1, "A", {0, 0, 1920, 1080}}, {2, "B", {1920, 0, 1280, 1024}},
          {3, "C", {3400, 0, 800, 600}}};
}

TEST(CaptureFilter, TheCapturedPartIsWhatLiesOnTheDisplays) {
  struct Case {
    const char* what;
    PixelRect area;
    std::optional<PixelRect> part;
  };
  // The result is the bounding box of the pieces that lie on displays. Across A and B, the part on
  // A reaches y 1080 and the part on B only 1024, so the height is 80. A box spanning the gap
  // between B (ending at 3200) and C (starting at 3400) keeps its full width.
  const Case cases[] = {
      {"on one display", {10, 20, 100, 100}, PixelRect{10, 20, 100, 100}},
      {"across two displays", {1900, 1000, 100, 100}, PixelRect{1900, 1000, 100, 80}},
      {"partly above and left of the first", {-50, -50, 100, 100}, PixelRect{0, 0, 50, 50}},
      {"across the gap, both sides", {3150, 10, 300, 100}, PixelRect{3150, 10, 300, 100}},
      {"in the gap", {3250, 10, 100, 100}, std::nullopt},
      {"below the lower display", {2000, 1050, 100, 10}, std::nullopt},
      {"right of every display", {4200, 0, 100, 100}, std::nullopt},
      {"empty", {10, 10, 0, 100}, std::nullopt},
      {"negative sizes", {100, 100, -50, -50}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(partOnDisplays(c.area, threeDisplays()), c.part) << c.what;
  }
}

// Regions come from outside as any 64-bit values; planning them must neither overflow nor
// reach the grabber with a rectangle that is not on a screen.
TEST(CaptureFilter, ARegionIsPlannedWhereItLiesOnTheScreensOrRefused) {
  // The 32-bit bounds are held as 64-bit values so that rows can sit exactly on them.
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* what;
    double scale;
    PointRect region;
    std::optional<PixelRect> pixels;  // nothing: refused
    PixelSize size;
  };
  // Far-away row: clipped to x 0 to 4200 and y 0 to 1080, then 4200 wide is scaled to 1920, giving
  // 1080*1920/4200, about 493.7, reported as 494. The 200 % row doubles to {200,-200,800,600}, and
  // the part above y 0 is cut off.
  const Case cases[] = {
      {"inside", 1, {100, 50, 641, 361}, PixelRect{100, 50, 641, 361}, {640, 360}},
      {"hanging off the left edge", 1, {-100, 0, 300, 200}, PixelRect{0, 0, 200, 200}, {200, 200}},
      {"reaching onto the next display", 1, {1800, 900, 300, 300},
       PixelRect{1800, 900, 300, 180}, {300, 180}},
      {"over every display from far away", 1, {-1000000, -1000000, 3000000, 3000000},
       PixelRect{0, 0, 4200, 1080}, {1920, 494}},
      {"at the smallest 32-bit corner", 1, {kMin, kMin, 100, 100}, std::nullopt, {}},
      {"a million points left and up", 1, {-1000000, -1000000, 100, 100}, std::nullopt, {}},
      {"at the largest 32-bit corner", 1, {kMax, 0, 100, 100}, std::nullopt, {}},
      {"spanning all 32 bits", 1, {kMin, kMin, kMax, kMax}, std::nullopt, {}},
      {"the largest 64-bit values", 1,
       {INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX}, std::nullopt, {}},
      {"in the gap", 1, {3210, 0, 100, 100}, std::nullopt, {}},
      {"zero wide", 1, {10, 10, 0, 10}, std::nullopt, {}},
      {"negative", 1, {500, 500, -100, -100}, std::nullopt, {}},
      {"on a 200 % desktop, hanging off the top", 2, {100, -100, 400, 300},
       PixelRect{200, 0, 800, 400}, {800, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShareableContent content;
    content.pointPixelScale = c.scale;
    content.displays = threeDisplays();
    const CaptureFilter filter = makeCaptureFilter(content, "region", 1, std::nullopt);
    // Rows without pixels must fail with exactly this text, whether the region is off screen,
    // empty, negative or sized to overflow.
    if (!c.pixels) {
      EXPECT_EQ(failureOf([&] { planCapture(filter, c.region, content.displays, 1920); }),
                "No part of the region lies on a screen.");
      continue;
    }
    const CapturePlan plan = planCapture(filter, c.region, content.displays, 1920);
    EXPECT_EQ(plan.pixels, *c.pixels);
    EXPECT_EQ(plan.size, c.size);
  }
  // A whole display and a window are taken as they are.
  const CaptureFilter display = makeCaptureFilter(sampleContent(), "display", 102, std::nullopt);
  EXPECT_EQ(planCapture(display, std::nullopt, sampleContent().displays, 1920).pixels,
            (PixelRect{1512, 0, 1920, 1080}));
  const CaptureFilter window = makeCaptureFilter(sampleContent(), "window", 8, std::nullopt);
  // A window plan ignores the display list, here empty, and keeps the window's own size.
  const CapturePlan windowPlan = planCapture(window, std::nullopt, {}, 1920);
  EXPECT_EQ(windowPlan.pixels, (PixelRect{0, 0, 800, 600}));
  EXPECT_EQ(windowPlan.size, (PixelSize{800, 600}));
}

// Edges, not origin and size, are scaled and rounded. {1,1,1,1} at 1.5 has edges 1.5 and 3,
// rounding to 2 and 3, so its width is 1. {2,0,1,1} spans 3 to 4.5, rounding to 3 and 5, so its
// width is 2. Both share the edge 3.
TEST(PointRect, ScalesByItsEdgesSoNeighboursStayNeighbours) {
  EXPECT_EQ(pixelsOf(PointRect{100, 200, 400, 300}, 2), (PixelRect{200, 400, 800, 600}));
  EXPECT_EQ(pixelsOf(PointRect{1, 1, 1, 1}, 1.5), (PixelRect{2, 2, 1, 1}));  // 1.5 to 3
  EXPECT_EQ(pixelsOf(PointRect{2, 0, 1, 1}, 1.5), (PixelRect{3, 0, 2, 2}));  // 3 to 4.5
  EXPECT_EQ(pointsOf(PixelRect{3024, 0, 3840, 2160}, 2), (PointRect{1512, 0, 1920, 1080}));
  // Point values are limited to 2^40 before scaling, so INT64_MAX doubled comes out as 2^41.
  constexpr std::int64_t kLimit = std::int64_t{1} << 40;
  EXPECT_EQ(pixelsOf(PointRect{INT64_MAX, 0, INT64_MAX, 1}, 2),
            (PixelRect{2 * kLimit, 0, 2 * kLimit, 2}))
      << "absurd values are limited, so nothing overflows";
}

// The scale is Xft.dpi over 96, so 144 gives 1.5. A missing, non-numeric, zero or fractional
// value, or a repeated key, gives 1.
TEST(ShareableContent, PointsAreTheDesktopsDpiOver96) {
  const struct {
    const char* resources;
    double scale;
  } cases[] = {
      {"Xft.dpi:\t192\n", 2},
      {"Xcursor.size:\t24\nXft.dpi:\t144\nXft.antialias:\t1\n", 1.5},
      {"Xft.dpi: 120", 1.25},
      {"", 1},
      {"Xft.dpi:\tlarge\n", 1},
      {"Xft.dpi:\t0\n", 1},
      {"Xft.dpi:\t96.5\n", 1},
      {"Xft.dpi:\t192\nXft.dpi:\t96\n", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(xcb::pointPixelScaleOfResources(c.resources), c.scale) << c.resources;
  }
}

// Needs the X server and window manager of the test desktop.
TEST(ShareableContent, ListsTheMonitorAndAShownWindow) {
  QWidget probe;
  probe.setWindowTitle(QStringLiteral("shareable content probe"));
  probe.resize(640, 400);
  probe.show();
  const auto id = static_cast<std::uint32_t>(probe.winId());
  const ShareableWindow* found = nullptr;
  ShareableContent content;
  // The query is repeated inside the event loop until the shown window appears in the list.
  ASSERT_TRUE(testing_support::processEventsUntil([&] {
    content = queryShareableContent();
    for (const auto& w : content.windows) {
      // found points into content.windows, which stays valid because the loop stops right after it
      // is set, before content could be reassigned.
      if (w.id == id) found = &w;
    }
    return found != nullptr;
  }));
  ASSERT_FALSE(content.displays.empty());
  // The test desktop's first monitor is expected at the origin, 1920x1080.
  EXPECT_EQ(content.displays.front().frame, (PixelRect{0, 0, 1920, 1080}));
  EXPECT_EQ(content.pointPixelScale, 1.0) << "the test desktop is not scaled";
  EXPECT_NE(content.displays.front().id, 0u);
  EXPECT_EQ(found->title, "shareable content probe");
  EXPECT_EQ(found->frame.width, 640);
  EXPECT_EQ(found->frame.height, 400);
  EXPECT_EQ(found->role, WindowRole::normal);
  EXPECT_TRUE(found->owner.has_value());
}

}  // namespace
}  // namespace host
