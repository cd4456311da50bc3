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

TEST(DeletedSeamsTest, OneMarkOverEachSeamThatHoldsAnyAndTheClipsDoNotMove) {
  const double mark = kDeletedMarkWidth;
  // Two clips 100 wide, 2 apart: the seam lies at 101.
  const std::vector<LaneSpan> clips{{0, 100}, {102, 100}};
  const struct {
    const char* what;
    std::vector<std::size_t> seams;
    std::vector<LaneSpan> marks;
  } cases[] = {
      {"none", {}, {}},
      {"an inner seam: centred on the join", {1}, {{101 - mark / 2, mark}}},
      {"two in one seam: still one mark", {1, 1}, {{101 - mark / 2, mark}}},
      {"before the first clip", {0}, {{0, mark}}},
      {"after the last clip", {2}, {{202 - mark, mark}}},
      {"every seam", {2, 0, 1}, {{0, mark}, {101 - mark / 2, mark}, {202 - mark, mark}}},
  };
  for (const auto& c : cases) EXPECT_EQ(seamMarks(clips, c.seams, 0), c.marks) << c.what;

  // An empty cut's mark starts at the lane's left.
  EXPECT_EQ(seamMarks({}, std::vector<std::size_t>{0, 0}, 5), (std::vector<LaneSpan>{{5, mark}}));
}

}  // namespace
