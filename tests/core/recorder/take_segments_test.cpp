/*
 * Checks that buildTakeSegments cuts a take of `durationMs` at each pause and at each scrap bound.
 * Segments inside a scrap are marked deleted, and `order` lists the ids of the kept segments. Each
 * case renders the segments as "id [in, out) state" strings so a whole result compares in one
 * expectation.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/recorder/take_segments.h"

namespace core {
namespace {

// One row of the parameterised table; `name` also becomes the gtest case name.
struct SegmentationCase {
  const char* name;
  std::int64_t durationMs;
  std::vector<std::int64_t> pauses;
  std::vector<ScrapRange> scraps;
  std::vector<std::string> segments;  // "id [in, out) state"
  std::vector<std::string> order;
};

class TakeSegmentsTest : public testing::TestWithParam<SegmentationCase> {};

TEST_P(TakeSegmentsTest, CutsAtPausesAndScraps) {
  const SegmentationCase& c = GetParam();
  const TakeSegments take = buildTakeSegments(c.durationMs, c.pauses, c.scraps);
  std::vector<std::string> segments;
  for (const Segment& s : take.segments) {
    // Freshly built segments carry no title and no extra data.
    EXPECT_EQ(s.title, std::nullopt);
    EXPECT_TRUE(s.extra.empty());
    segments.push_back(s.id + " [" + std::to_string(s.sourceInMs) + ", " +
                       std::to_string(s.sourceOutMs) + ") " + s.state);
  }
  EXPECT_EQ(segments, c.segments);
  EXPECT_EQ(take.order, c.order);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TakeSegmentsTest,
    testing::Values(
        SegmentationCase{"Plain", 60000, {}, {}, {"seg_01 [0, 60000) kept"}, {"seg_01"}},
        SegmentationCase{"PauseAndScrapAtTheEnd",
                         60000,
                         {20000},
                         {{50000, 60000}},
                         {"seg_01 [0, 20000) kept", "seg_02 [20000, 50000) kept",
                          "seg_03 [50000, 60000) deleted"},
                         {"seg_01", "seg_02"}},
        SegmentationCase{"PauseOnAScrapBoundCutsOnce",
                         30000,
                         {10000, 0, 30000, -5, 99999},
                         {{10000, 20000}},
                         {"seg_01 [0, 10000) kept", "seg_02 [10000, 20000) deleted",
                          "seg_03 [20000, 30000) kept"},
                         {"seg_01", "seg_03"}},
        SegmentationCase{"ScrapsClampedToTheTake",
                         10000,
                         {},
                         {{-500, 1000}, {9000, 15000}, {12000, 13000}, {5000, 5000}, {7000, 6000}},
                         {"seg_01 [0, 1000) deleted", "seg_02 [1000, 9000) kept",
                          "seg_03 [9000, 10000) deleted"},
                         {"seg_02"}},
        // The midpoint of [1000, 1001) rounds down to 1000, outside the scrap [1001, 1002).
        SegmentationCase{"MidpointRoundedDown",
                         3000,
                         {1000, 1003},
                         {{1001, 1002}},
                         {"seg_01 [0, 1000) kept", "seg_02 [1000, 1001) kept",
                          "seg_03 [1001, 1002) deleted", "seg_04 [1002, 1003) kept",
                          "seg_05 [1003, 3000) kept"},
                         {"seg_01", "seg_02", "seg_04", "seg_05"}},
        SegmentationCase{"EmptyTake", 0, {0}, {{0, 10}}, {}, {}}),
    [](const testing::TestParamInfo<SegmentationCase>& info) { return info.param.name; });

// 119 pauses, at 100 to 11900 ms, cut a 12000 ms take into 120 segments; ids are zero-padded to
// two digits and widen beyond that.
TEST(TakeSegmentsNamingTest, NumbersGrowPastTwoDigits) {
  std::vector<std::int64_t> pauses;
  for (std::int64_t at = 100; at < 12000; at += 100) pauses.push_back(at);
  const TakeSegments take = buildTakeSegments(12000, pauses, {});
  ASSERT_EQ(take.segments.size(), 120u);
  const std::pair<std::size_t, const char*> names[] = {
      {0, "seg_01"}, {8, "seg_09"}, {9, "seg_10"}, {98, "seg_99"}, {99, "seg_100"}, {119, "seg_120"}};
  for (const auto& [index, id] : names) EXPECT_EQ(take.segments[index].id, id);
  EXPECT_EQ(take.order.size(), 120u);
}

}  // namespace
}  // namespace core
