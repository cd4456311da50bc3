#include "core/model/media_times.h"

#include <algorithm>

#include "base/media_times.h"

namespace core {

namespace {

std::int64_t heldToLongest(std::int64_t ms) {
  return std::clamp<std::int64_t>(ms, 0, base::kLongestMediaMs);
}

std::int64_t heldToMedia(std::int64_t ms, std::int64_t lengthMs) {
  if (ms < 0) return 0;
  return ms - lengthMs > kMediaEndSlackMs ? lengthMs : ms;
}

}  // namespace

std::optional<std::int64_t> sourceDurationOf(const Segment& segment, const Sidecar& take) {
  const auto stored = segment.extra.find(kSourceDurationKey);
  if (stored == segment.extra.end() || stored->is_null()) return heldToLongest(take.durationMs);
  if (!stored->is_number_integer()) return std::nullopt;
  return heldToLongest(stored->get<std::int64_t>());
}

void holdTimesToMedia(Sidecar& take) {
  take.durationMs = heldToLongest(take.durationMs);
  for (Segment& segment : take.segments) {
    // A length the file does not give as a number says nothing of the media; the span is
    // then only kept from overflowing.
    const std::int64_t length = sourceDurationOf(segment, take).value_or(base::kLongestMediaMs);
    const bool ordered = segment.sourceInMs <= segment.sourceOutMs;
    segment.sourceOutMs = heldToMedia(segment.sourceOutMs, length);
    segment.sourceInMs = heldToMedia(segment.sourceInMs, length);
    // A start kept within the slack stays before an end moved back to the media's end; a
    // span that ended before it started stays so, and is refused where it is played.
    if (ordered) segment.sourceInMs = std::min(segment.sourceInMs, segment.sourceOutMs);
  }
  for (TranscriptCue& cue : take.cues) {
    cue.startMs = heldToLongest(cue.startMs);
    cue.endMs = heldToLongest(cue.endMs);
  }
  for (Chapter& chapter : take.chapters) chapter.atMs = heldToLongest(chapter.atMs);
}

}  // namespace core
