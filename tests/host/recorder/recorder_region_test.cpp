// Regions a caller may send that lie on no screen: refused before anything is opened.
#include <cstdint>
#include <filesystem>
#include <limits>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "host/desktop/shareable_content.h"
#include "host/recorder/recorder.h"
#include "support/run_task.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// The region case here is refused before anything opens, so each trial leaves the folder as it
// found it and no recorder is ever made.
TEST(RecorderRegion, ARegionOnNoScreenIsRefusedAndLeavesNoFile) {
  const ShareableContent content = queryShareableContent();
  ASSERT_FALSE(content.displays.empty());
  const ShareableDisplay& display = content.displays.front();
  // Just beyond the right-most edge of every display, measured from the first one's corner.
  std::int64_t rightEdge = 0;
  // rightEdge is the largest x + width over all displays. For example, displays at x 0 and 1920
  // with widths 1920 and 1280 give 3200. Starting from 0 means displays lying wholly left of zero
  // still give 0.
  for (const ShareableDisplay& d : content.displays) {
    rightEdge = std::max(rightEdge, d.frame.x + d.frame.width);
  }
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  // In the case "right of the screens", the example above with the first display at x 0 gives a
  // region starting at x 3200. It is 100 wide, so it begins exactly where the last screen ends and
  // overlaps none.
  const struct {
    const char* what;
    RegionRect region;
  } cases[] = {
      {"the smallest 32-bit corner", {kMin, kMin, 100, 100}},
      {"a million points left and up", {-1000000, -1000000, 100, 100}},
      {"a million points right and down", {1000000, 1000000, 100, 100}},
      {"the largest 32-bit x", {kMax, 0, 100, 100}},
      {"right of the screens", {rightEdge - display.frame.x, 0, 100, 100}},
      {"no width", {0, 0, 0, 100}},
  };
  // One folder serves every case, so checking that it is still empty after each case also proves
  // that no earlier case left a file behind.
  QTemporaryDir folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartRequest request;
    request.kind = "region";
    request.id = display.id;
    request.path = (fs::path(folder.path().toStdString()) / "take.mp4").string();
    request.region = c.region;
    // If start and stop both succeed, the message stays "started" and the comparison below fails,
    // showing that the region was accepted.
    std::string failure = "started";
    try {
      auto recorder = testing_support::runTask(
          Recorder::start(request, [](const std::vector<fs::path>&, const fs::path&) {}));
      // This only runs if start wrongly succeeded, so that recorder is still stopped and its file
      // is caught by the emptiness check.
      testing_support::runTask(recorder->stop());
    } catch (const std::exception& error) {
      failure = error.what();
    }
    EXPECT_EQ(failure, "No part of the region lies on a screen.");
    EXPECT_TRUE(fs::is_empty(folder.path().toStdString())) << "a file was left";
  }
}

}  // namespace
}  // namespace host
