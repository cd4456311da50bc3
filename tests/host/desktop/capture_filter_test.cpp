#include "host/desktop/capture_filter.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include "host/contract/capture_error.h"
#include "support/run_task.h"

namespace host {
namespace {

ShareableWindow window(std::uint32_t id, std::optional<std::string> owner) {
  return {id, {10, 20, 800, 600}, WindowRole::normal, std::move(owner), "title"};
}

ShareableContent sampleContent() {
  ShareableContent content;
  content.displays = {{101, "DP-1", {0, 0, 1512, 982}}, {102, "HDMI-1", {1512, 0, 1920, 1080}}};
  content.windows = {window(7, "Brevanta"), window(8, "Firefox"), window(9, "Brevanta"),
                     window(10, std::nullopt)};
  return content;
}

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
    EXPECT_EQ(filter.target, CaptureFilter::Target::display) << c.name;
    EXPECT_EQ(filter.id, 102u) << c.name;
    EXPECT_EQ(filter.contentRect, (PointRect{1512, 0, 1920, 1080})) << c.name;
    EXPECT_EQ(filter.excludedWindows, c.excluded) << c.name;
  }
}

TEST(CaptureFilter, AnyOtherKindSelectsOneWindowEvenOurOwn) {
  for (const std::string kind : {"window", "Display", "anything"}) {
    const CaptureFilter filter = makeCaptureFilter(sampleContent(), kind, 7, std::nullopt);
    EXPECT_EQ(filter.target, CaptureFilter::Target::window) << kind;
    EXPECT_EQ(filter.id, 7u);
    EXPECT_EQ(filter.contentRect, (PointRect{10, 20, 800, 600}));
    EXPECT_TRUE(filter.excludedWindows.empty());
  }
}

TEST(CaptureFilter, UnknownSourcesFailWithTheirTexts) {
  EXPECT_EQ(failureOf([] { makeCaptureFilter(sampleContent(), "display", 7, std::nullopt); }),
            "Display no longer available.");
  EXPECT_EQ(failureOf([] { makeCaptureFilter(sampleContent(), "region", 555, std::nullopt); }),
            "Display no longer available.");
  EXPECT_EQ(failureOf([] { makeCaptureFilter(sampleContent(), "window", 101, std::nullopt); }),
            "Window no longer available \u2014 was it closed?");
}

TEST(CaptureFilter, PixelSizeUsesTheRegionWhenGiven) {
  const CaptureFilter filter = makeCaptureFilter(sampleContent(), "region", 101, std::nullopt);
  EXPECT_EQ(outputPixelSize(filter, std::nullopt, 1920), (PixelSize{1512, 982}));
  EXPECT_EQ(outputPixelSize(filter, PointRect{5, 5, 641, 361}, 1920), (PixelSize{640, 360}));
  EXPECT_EQ(outputPixelSize(filter, std::nullopt, 756), (PixelSize{756, 490}));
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
  ASSERT_TRUE(testing_support::processEventsUntil([&] {
    content = queryShareableContent();
    for (const auto& w : content.windows) {
      if (w.id == id) found = &w;
    }
    return found != nullptr;
  }));
  ASSERT_FALSE(content.displays.empty());
  EXPECT_EQ(content.displays.front().frame, (PointRect{0, 0, 1920, 1080}));
  EXPECT_NE(content.displays.front().id, 0u);
  EXPECT_EQ(found->title, "shareable content probe");
  EXPECT_EQ(found->frame.width, 640);
  EXPECT_EQ(found->frame.height, 400);
  EXPECT_EQ(found->role, WindowRole::normal);
  EXPECT_TRUE(found->owner.has_value());
}

}  // namespace
}  // namespace host
