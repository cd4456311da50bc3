#pragma once

#include <cstdint>
#include <optional>

#include "core/model/sidecar.h"

// The times of a project file held to what its media can give. A file written by hand or by
// another program may say anything; once decoded, every time lies where the media has
// something to show and where no sum or scaling of it can overflow.
namespace core {

// The length of the media `segment` plays from, as the project file says: its
// "sourceDurationMs" when it has one, else the take's duration; held to
// [0, base::kLongestMediaMs]. Nothing when "sourceDurationMs" is no integer.
std::optional<std::int64_t> sourceDurationOf(const Segment& segment, const Sidecar& take);

// How far past its media's end a segment's edge may lie and still be kept as it is: the
// lengths that a take's file and its project file give may differ by rounding, and the
// host reads no further than its file holds in any case.
inline constexpr std::int64_t kMediaEndSlackMs = 1000;

// Holds the take's duration, and every cue's and chapter's time, to
// [0, base::kLongestMediaMs], and each segment's two edges to its media: an edge before 0
// moves to 0, one more than kMediaEndSlackMs past the media's end moves to that end, so a
// span keeps only what the media holds. Times that already lie there are left as they
// are, so a file this program wrote reads back unchanged.
void holdTimesToMedia(Sidecar& take);

}  // namespace core
