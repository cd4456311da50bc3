#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/core/editor/storyboard_store_fixture.h"
#include "tests/ui/editor/reel/waveform_reference.h"
#include "ui/editor/reel/waveform_bars.h"

namespace {

using testing_support::takeOf;
using ui::editor::detail::waveformBars;

class WaveformBarsTest : public testing_support::StoreTest {
 protected:
  std::vector<double> bars(const core::StoryboardStore& store, double width, double height) {
    const std::vector<core::Segment*> kept = store.kept();
    const std::vector<double> peaks = store.peaks();
    return waveformBars(kept, store.totalMs(), peaks, width, height);
  }
};

// A peak list with levels over the whole range, a few outside it.
base::Json rampingPeaks(int count) {
  base::Json values = base::Json::array();
  for (int i = 0; i < count; ++i) values.push_back(((i * 37) % 130) / 100.0 - 0.1);
  return {{"bucketMs", 200}, {"values", std::move(values)}};
}

TEST_F(WaveformBarsTest, OnePassGivesEveryBarThatAWalkPerColumnGives) {
  using Order = std::vector<std::string>;
  struct Cut {
    const char* name;
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    std::optional<Order> order;  // all in order when not given
    int peaks = 300;
  };
  const std::vector<Cut> cuts = {
      {"in order", {{0, 20000}, {20000, 45000}, {45000, 60000}}, std::nullopt},
      {"reordered and trimmed", {{0, 9000}, {15000, 30000}, {31000, 40000}},
       Order{"seg_03", "seg_01", "seg_02"}},
      {"some deleted", {{0, 5000}, {5000, 6000}, {6000, 30000}, {30000, 59000}},
       Order{"seg_04", "seg_02"}},
      {"many tiny", {{0, 1}, {1, 3}, {3, 4}, {100, 107}, {500, 501}, {900, 59000}}, std::nullopt},
      {"a span that runs backwards", {{0, 10000}, {30000, 20000}, {40000, 60000}}, std::nullopt},
      {"past the peaks", {{0, 60000}}, std::nullopt, 12},
      {"no peaks", {{0, 30000}, {30000, 60000}}, std::nullopt, 0},
      {"nothing kept", {{0, 30000}}, Order{}},
  };
  for (const Cut& cut : cuts) {
    core::Sidecar take = takeOf(cut.spans);
    if (cut.order) take.order = *cut.order;
    take.extra["peaks"] = rampingPeaks(cut.peaks);
    writeTake(take);
    auto store = open();
    for (double width : {1100.0, 333.0, 7.0}) {
      EXPECT_EQ(bars(*store, width, 26), testing_support::waveformBarsByLocate(*store, width, 26))
          << cut.name << " at " << width;
    }
  }
}

TEST_F(WaveformBarsTest, EveryTwoPixelsABarNoLowerThanTheFloorAndNoHigherThanTheLane) {
  core::Sidecar take = takeOf({{0, 1000}});
  take.extra["peaks"] = {{"bucketMs", 200}, {"values", {0.5, 2.0, -1.0, 0.0, 1.0}}};
  writeTake(take);
  auto store = open();
  // Ten pixels over one second: bars at 0, 200, 400, 600 and 800 ms.
  EXPECT_THAT(bars(*store, 10, 50),
              testing::Pointwise(testing::DoubleNear(1e-9), std::vector<double>{25, 50, 3, 3, 50}));
}

TEST(WaveformBarsEmptyTest, AnEmptyCutHasNoBars) {
  EXPECT_TRUE(waveformBars({}, 0, std::vector<double>{0.5}, 1100, 26).empty());
}

}  // namespace
