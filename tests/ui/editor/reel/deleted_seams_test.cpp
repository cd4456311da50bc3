#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/model/sidecar.h"
#include "ui/editor/reel/deleted_seams.h"

namespace {

using namespace ui::editor::detail;

// Segments in the take's order, each kept ("k") or deleted ("d").
std::vector<core::Segment> segmentsOf(const std::string& states) {
  std::vector<core::Segment> segments;
  for (std::size_t i = 0; i < states.size(); ++i) {
    core::Segment segment;
    segment.id = "s" + std::to_string(i);
    segment.state = states[i] == 'd' ? core::kStateDeleted : core::kStateKept;
    segments.push_back(segment);
  }
  return segments;
}

TEST(DeletedSeamsTest, ADeletedSegmentFollowsTheNearestKeptSegmentBeforeItInTheCut) {
  const struct {
    const char* states;
    std::vector<std::size_t> playOrder;  // indexes into the segments
    std::vector<std::size_t> seams;
  } cases[] = {
      {"kdk", {0, 2}, {1}},
      {"dkk", {1, 2}, {0}},            // nothing kept before it: before the first clip
      {"kkd", {0, 1}, {2}},            // after the last
      {"kddk", {0, 3}, {1, 1}},        // two in one seam, in the take's order
      {"kdk", {2, 0}, {2}},            // reordered: after its predecessor, wherever it plays
      {"dd", {}, {0, 0}},              // an empty cut
  };
  for (const auto& c : cases) {
    const std::vector<core::Segment> segments = segmentsOf(c.states);
    std::vector<const core::Segment*> kept;
    for (std::size_t i : c.playOrder) kept.push_back(&segments[i]);
    EXPECT_EQ(deletedSeams(segments, kept), c.seams) << c.states;
  }
}

TEST(DeletedSeamsTest, ChipsTakeTheirRoomFromTheClipsBesideTheirSeam) {
  const double chip = kDeletedChipWidth;
  const double gap = 2;
  // Two clips 100 wide, 2 apart: the seam lies at 101.
  const auto row = [] { return std::vector<LaneSpan>{{0, 100}, {102, 100}}; };
  const struct {
    std::vector<std::size_t> seams;
    std::vector<LaneSpan> chips;
    std::vector<LaneSpan> clips;
  } cases[] = {
      {{}, {}, {{0, 100}, {102, 100}}},
      {{1}, {{101 - chip / 2, chip}}, {{0, 99 - chip / 2}, {103 + chip / 2, 99 - chip / 2}}},
      {{1, 1},
       {{101 - chip - gap / 2, chip}, {101 + gap / 2, chip}},
       {{0, 99 - chip - gap / 2}, {103 + chip + gap / 2, 99 - chip - gap / 2}}},
      {{0}, {{0, chip}}, {{chip + gap, 100 - chip - gap}, {102, 100}}},
      {{2}, {{202 - chip, chip}}, {{0, 100}, {102, 100 - chip - gap}}},
  };
  for (const auto& c : cases) {
    std::vector<LaneSpan> clips = row();
    EXPECT_EQ(openSeams(clips, c.seams, 0, gap), c.chips);
    EXPECT_EQ(clips, c.clips);
  }

  // A clip narrower than the room it gives keeps no width; an empty cut's chips start at the
  // lane's left.
  std::vector<LaneSpan> narrow{{0, 4}, {6, 100}};
  openSeams(narrow, std::vector<std::size_t>{1}, 0, gap);
  EXPECT_EQ(narrow.front().width, 0);
  std::vector<LaneSpan> none;
  EXPECT_EQ(openSeams(none, std::vector<std::size_t>{0}, 5, gap),
            (std::vector<LaneSpan>{{5, chip}}));
}

}  // namespace
