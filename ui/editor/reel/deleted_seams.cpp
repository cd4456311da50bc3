/*
 * Assigns each deleted segment to a seam of the cut, then turns the seams into narrow spans of the
 * clip lane. deletedSeams() works in take order, while seamMarks() works in play order.
 */
#include "ui/editor/reel/deleted_seams.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "core/model/sidecar.h"

namespace ui::editor::detail {

std::vector<std::size_t> deletedSeams(std::span<const core::Segment> segments,
                                      std::span<const core::Segment* const> kept) {
  std::unordered_map<std::string, std::size_t> playIndex;
  for (std::size_t i = 0; i < kept.size(); ++i) playIndex.emplace(kept[i]->id, i);
  std::vector<std::size_t> seams;
  std::size_t seam = 0;
  // `seam` tracks the place after the last kept segment seen. Example: A (play 1), deleted D, B
  // (play 0), deleted E gives [2, 1]. Segments neither deleted nor kept leave it as it is.
  for (const core::Segment& segment : segments) {
    if (segment.state == core::kStateDeleted) {
      seams.push_back(seam);
    } else if (const auto found = playIndex.find(segment.id); found != playIndex.end()) {
      seam = found->second + 1;
    }
  }
  return seams;
}

std::vector<LaneSpan> seamMarks(std::span<const LaneSpan> clips,
                                std::span<const std::size_t> seams, double laneLeft) {
  // One flag per seam merges duplicates; a seam beyond the last clip is clamped onto the seam
  // after it.
  std::vector<bool> marked(clips.size() + 1, false);
  for (std::size_t seam : seams) marked[std::min(seam, clips.size())] = true;
  std::vector<LaneSpan> marks;
  for (std::size_t seam = 0; seam < marked.size(); ++seam) {
    if (!marked[seam]) continue;
    double left = laneLeft;
    if (clips.empty()) {
      left = laneLeft;
    } else if (seam == 0) {
      left = clips.front().left;
    } else if (seam == clips.size()) {
      left = clips.back().right() - kDeletedMarkWidth;
    } else {
      // Example: a gap from 100 to 102 centres the mark at 101, so it starts at 98.
      left = (clips[seam - 1].right() + clips[seam].left) / 2 - kDeletedMarkWidth / 2;
    }
    marks.push_back({left, kDeletedMarkWidth});
  }
  return marks;
}

}  // namespace ui::editor::detail
