// The storyboard's mapping between the output and source timelines, and the edits that
// work on output positions.
#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "core/model/storyboard.h"

namespace core {

std::optional<SourcePosition> Storyboard::locate(std::int64_t outputMs) const {
  const std::vector<KeptSpan> spans = keptSpans();
  if (spans.empty()) return std::nullopt;
  for (const KeptSpan& span : spans) {
    if (span.endMs > outputMs) {
      const Segment& segment = sidecar_->segments[span.index];
      return SourcePosition{segment, segment.sourceInMs + outputMs - span.startMs};
    }
  }
  const Segment& last = sidecar_->segments[spans.back().index];
  return SourcePosition{last, last.sourceOutMs - 1};
}

std::optional<std::int64_t> Storyboard::outputMsForSource(std::int64_t sourceMs) const {
  for (const KeptSpan& span : keptSpans()) {
    const Segment& segment = sidecar_->segments[span.index];
    if (segment.sourceInMs <= sourceMs && sourceMs < segment.sourceOutMs) {
      return span.startMs + sourceMs - segment.sourceInMs;
    }
  }
  return std::nullopt;
}

std::int64_t Storyboard::outputStartOf(const std::string& id) const {
  for (const KeptSpan& span : keptSpans()) {
    if (sidecar_->segments[span.index].id == id) return span.startMs;
  }
  return 0;
}

void Storyboard::splitAtOutput(std::int64_t outputMs) {
  for (const KeptSpan& span : keptSpans()) {
    if (span.startMs < outputMs && outputMs < span.endMs) {
      const Segment& segment = sidecar_->segments[span.index];
      split(segment.id, segment.sourceInMs + outputMs - span.startMs);
      return;
    }
  }
}

void Storyboard::snipOutputRangeRaw(std::int64_t a, std::int64_t b) {
  // The later position first, so that splitting at b does not move a.
  splitAtOutput(b);
  splitAtOutput(a);
  std::vector<std::string> inside;
  for (const KeptSpan& span : keptSpans()) {
    if (span.startMs >= a && span.endMs <= b) inside.push_back(sidecar_->segments[span.index].id);
  }
  for (const std::string& id : inside) deleteSegment(id);
}

std::vector<OutputCue> Storyboard::outputCues() const {
  const std::vector<KeptSpan> spans = keptSpans();
  const std::vector<TranscriptCue>& cues = sidecar_->cues;
  std::unordered_map<std::string_view, std::vector<std::size_t>> cuesBySegId;
  for (std::size_t i = 0; i < cues.size(); ++i) cuesBySegId[cues[i].segId].push_back(i);

  std::vector<OutputCue> placed;
  std::vector<std::size_t> owned;
  for (const KeptSpan& span : spans) {
    const Segment& segment = sidecar_->segments[span.index];
    // Cues keep the id of the segment that held them when the take was transcribed, and
    // splits name their tails after the head plus "b"s; so a tail owns its head's cues
    // that start in its span. Another take's segments own none of this take's cues.
    if (!segment.isFromOwnMedia()) continue;
    owned.clear();
    std::string_view segId = segment.id;
    for (;;) {
      auto found = cuesBySegId.find(segId);
      if (found != cuesBySegId.end()) {
        for (std::size_t i : found->second) {
          if (segment.sourceInMs <= cues[i].startMs && cues[i].startMs < segment.sourceOutMs) {
            owned.push_back(i);
          }
        }
      }
      if (!segId.ends_with('b')) break;
      segId.remove_suffix(1);
    }
    std::sort(owned.begin(), owned.end());
    for (std::size_t i : owned) {
      const TranscriptCue& cue = cues[i];
      const std::int64_t endMs = std::clamp(cue.endMs, cue.startMs, segment.sourceOutMs);
      placed.push_back(OutputCue{span.startMs + cue.startMs - segment.sourceInMs,
                                 span.startMs + endMs - segment.sourceInMs, cue.text});
    }
  }
  return placed;
}

}  // namespace core
