#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/sidecar.h"

namespace core {

// One span of the render plan: a kept segment's [inMs, outMs) in its source media.
struct RenderSpan {
  std::int64_t inMs = 0;
  std::int64_t outMs = 0;
  bool operator==(const RenderSpan&) const = default;
};

// A transcript cue placed in the output timeline.
struct OutputCue {
  std::int64_t startMs = 0;
  std::int64_t endMs = 0;
  std::string text;
  bool operator==(const OutputCue&) const = default;
};

// A kept segment (a copy, safe to keep across a replacement of the sidecar) and a position
// in its source media.
struct SourcePosition {
  Segment segment;
  std::int64_t sourceMs = 0;
};

// The ids of a split: the head keeps the original id, the tail gets a new one.
struct SplitIds {
  std::string headId;
  std::string tailId;
  bool operator==(const SplitIds&) const = default;
};

// Edits a sidecar's segments and order in place and answers questions about its cut: the
// kept segments, in the order `order` names them. Two timelines meet here: the source
// timeline (positions in a segment's media) and the output timeline (positions in the cut
// as played, from 0). All times are milliseconds.
//
// The storyboard borrows the sidecar, which must outlive it; a store that replaces its
// sidecar builds a new storyboard over the new one. Nothing is cached: every call walks
// the current segments and order once, so direct edits of the sidecar are always seen.
//
// Failures are base::ArgumentError ("unknown segment <id>" when `order` names an id that
// no segment has; the texts below otherwise), or base::TypeError when the file's order held
// a non-string. Every edit checks its input before it changes anything.
class Storyboard {
 public:
  explicit Storyboard(Sidecar& sidecar) : sidecar_(&sidecar) {}

  Sidecar& sidecar() const { return *sidecar_; }

  // Edits.

  // Marks the segment deleted and takes its first occurrence out of the cut.
  void deleteSegment(const std::string& id);
  // Cuts the segment in two at a source position strictly inside its span; the tail is
  // the id followed by "b" (more "b"s while taken), keeps the state and the other take's
  // media, and follows the head in the segments and in the cut (when the head is in it).
  // Fails with "split point <atMs> outside (<in>, <out>)".
  SplitIds split(const std::string& id, std::int64_t atMs);
  // Moves the id to `toIndex` (clamped) of the cut. Fails with "<id> not in order (deleted?)".
  void reorder(const std::string& id, std::int64_t toIndex);
  // Splits the kept segment that holds `outputMs` strictly inside its output span; a
  // position on a boundary, at 0 or at or past the end of the cut splits nothing.
  void splitAtOutput(std::int64_t outputMs);
  // Removes the output range [a, b) from the cut: splits at b, then at a, then deletes the
  // kept segments that lie wholly inside [a, b]. Nothing is removed unless a < b.
  void snipOutputRangeRaw(std::int64_t a, std::int64_t b);

  // Queries.

  // The segments that `order` names, in that order (the first segment with each id;
  // their state is not consulted). Pointers into the sidecar, valid until its segments
  // change.
  std::vector<Segment*> kept() const;
  std::int64_t renderedDurationMs() const;
  std::vector<RenderSpan> renderPlan() const;
  // The transcript in output order. A cue belongs to the kept segment of the take's own
  // media whose id is the cue's segId, or that id followed by a run of "b" (the tails of
  // its splits), and whose span holds the cue's start; its end is limited to that span.
  // Ordered by segment, then by the cues' list order.
  std::vector<OutputCue> outputCues() const;

  // The kept segment under an output position and the source position there. Past the end
  // of the cut: the last kept segment at its sourceOutMs - 1. Nothing for an empty cut.
  std::optional<SourcePosition> locate(std::int64_t outputMs) const;
  // The output position of a source position, through the first kept segment whose span
  // holds it, whatever its media; nothing when no kept segment holds it.
  std::optional<std::int64_t> outputMsForSource(std::int64_t sourceMs) const;
  // The output start of the first kept segment with `id`; 0 when the id is not in the cut.
  std::int64_t outputStartOf(const std::string& id) const;

 private:
  // A kept segment as an index into the sidecar's segments, with its output span.
  struct KeptSpan {
    std::size_t index;
    std::int64_t startMs;
    std::int64_t endMs;
  };

  // The kept segments in play order; one pass over segments and one over order.
  std::vector<KeptSpan> keptSpans() const;
  // The index of the first segment with `id`; fails with "unknown segment <id>".
  std::size_t indexOf(const std::string& id) const;

  Sidecar* sidecar_;
};

}  // namespace core
