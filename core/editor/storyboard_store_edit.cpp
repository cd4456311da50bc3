// The editing operations of the store: splits, deletions, snips, reordering, additions from
// the bin, marks and the edge trim.
#include <algorithm>
#include <filesystem>
#include <string_view>
#include <utility>

#include "base/errors.h"
#include "base/json_fields.h"
#include "base/media_times.h"
#include "core/editor/storyboard_store.h"
#include "core/model/media_times.h"

namespace core {

namespace {

bool hasSegment(const Sidecar& sidecar, const std::string& id) {
  return std::any_of(sidecar.segments.begin(), sidecar.segments.end(),
                     [&](const Segment& segment) { return segment.id == id; });
}

// "reuse_01", or the first of reuse_02, reuse_03, … reuse_10 … that no segment has.
std::string freeReuseId(const Sidecar& sidecar) {
  for (int number = 1;; ++number) {
    std::string id = (number < 10 ? "reuse_0" : "reuse_") + std::to_string(number);
    if (!hasSegment(sidecar, id)) return id;
  }
}

// The length of the segment's own media; a "sourceDurationMs" of another type fails with
// the runtime's cast text.
std::int64_t mediaLengthOf(const Segment& segment, const Sidecar& sidecar) {
  const std::optional<std::int64_t> length = sourceDurationOf(segment, sidecar);
  return length ? *length : base::json_fields::requireInt(segment.extra, kSourceDurationKey);
}

}  // namespace

void StoryboardStore::splitHere() {
  const std::optional<SourcePosition> position = locate(playheadMs_);
  if (!position) return;
  mutate([&] { storyboard().split(position->segment.id, position->sourceMs); });
}

bool StoryboardStore::deleteAndReselect(const std::string& id) {
  const bool deleted = mutate([&] { storyboard().deleteSegment(id); });
  // The selection moves only with a saved deletion; a failed one leaves the segment in
  // the cut, still selected.
  if (deleted && selectedId_ == id) {
    const std::vector<Segment*> remaining = kept();
    selectedId_ = remaining.empty() ? std::nullopt : std::optional(remaining.front()->id);
    notifyListeners();
  }
  return deleted;
}

void StoryboardStore::deleteSegment(std::string id) { deleteAndReselect(id); }

std::optional<std::string> StoryboardStore::liftSelected() {
  if (!selectedId_) return std::nullopt;
  const Segment* selected = keptSegment(*selectedId_);
  if (selected == nullptr) return std::nullopt;
  std::string label = selected->title.value_or(selected->id);
  const std::string id = selected->id;
  // The editor announces the deletion with this label, so only a deletion that happened
  // gives one.
  if (!deleteAndReselect(id)) return std::nullopt;
  return label;
}

void StoryboardStore::snipOutputRange(std::int64_t a, std::int64_t b) {
  if (b <= a) return;
  mutate([&] { storyboard().snipOutputRangeRaw(a, b); });
  playheadMs_ = clampToCut(a);
  notifyListeners();
}

void StoryboardStore::snipMarkedRange() {
  if (!markIn_ || !markOut_ || *markOut_ <= *markIn_) return;
  snipOutputRange(*markIn_, *markOut_);
  markIn_.reset();
  markOut_.reset();
  notifyListeners();
}

void StoryboardStore::setMarkIn() {
  markIn_ = playheadMs_;
  if (markOut_ && *markOut_ <= *markIn_) markOut_.reset();
  notifyListeners();
}

void StoryboardStore::setMarkOut() {
  markOut_ = playheadMs_;
  if (markIn_ && *markIn_ >= *markOut_) markIn_.reset();
  notifyListeners();
}

void StoryboardStore::cutCueSpan(TranscriptCue cue) {
  const std::optional<std::int64_t> start = outputMsForSource(cue.startMs);
  if (!start) return;
  snipOutputRange(*start, *start + cue.endMs - cue.startMs);
}

void StoryboardStore::reorderKept(std::int64_t from, std::int64_t to) {
  mutate([&] {
    const std::vector<Segment*> segments = kept();
    const auto count = static_cast<std::int64_t>(segments.size());
    if (from < 0 || from >= count) throw base::RangeError::index(from, count);
    // Dropped on the gap before `to`: once the segment is out of the list, every later
    // gap is one place further forward.
    storyboard().reorder(segments[static_cast<std::size_t>(from)]->id, to > from ? to - 1 : to);
  });
}

void StoryboardStore::addFromBin(BinSegment item, std::optional<std::int64_t> atIndex) {
  mutate([&] {
    Sidecar& take = *sidecar_;
    Segment segment{.id = freeReuseId(take),
                    .sourceInMs = item.inMs,
                    .sourceOutMs = item.outMs,
                    .state = kStateKept,
                    .title = item.title};
    segment.extra[kSourceFileKey] = std::filesystem::path(item.mediaPath).filename().string();
    segment.extra[kSourceDurationKey] = item.sourceDurationMs;
    const auto orderLength = static_cast<std::int64_t>(take.order.size());
    const std::int64_t at = std::clamp<std::int64_t>(atIndex.value_or(orderLength), 0, orderLength);
    take.order.insert(take.order.begin() + at, segment.id);
    take.segments.push_back(std::move(segment));
  });
}

void StoryboardStore::beginEdgeDrag(std::string clipId, Edge edge) {
  if (drag_) return;
  Snapshot before = snapshots_.take(sidecar());
  undoStack_.push_back(before);
  redoStack_.clear();
  // The limit is applied when the trim is saved, so a trim that fails costs no older step.
  drag_ = RunningDrag{EdgeDrag{std::move(clipId), edge}, std::move(before)};
  pausePlayback();
  notifyListeners();
}

void StoryboardStore::updateEdgeDrag(std::int64_t deltaMs) {
  if (!drag_ || deltaMs == 0) return;
  Segment* segment = keptSegment(drag_->drag.clipId);
  if (segment == nullptr) return;
  std::int64_t& edgeMs =
      drag_->drag.edge == Edge::left ? segment->sourceInMs : segment->sourceOutMs;
  std::int64_t lowest = 0;
  std::int64_t highest = 0;
  if (drag_->drag.edge == Edge::left) {
    highest = segment->sourceOutMs - kMinTrimmedSegmentMs;
  } else {
    lowest = segment->sourceInMs + kMinTrimmedSegmentMs;
    highest = mediaLengthOf(*segment, sidecar());
  }
  // A segment already too short for the minimum where it lies keeps that edge.
  if (lowest > highest) return;
  // A delta beyond any media's length moves the edge as far as it can go, and cannot
  // overflow on the way.
  const std::int64_t step = std::clamp(deltaMs, -base::kLongestMediaMs, base::kLongestMediaMs);
  const std::int64_t moved = std::clamp(edgeMs + step, lowest, highest);
  if (moved == edgeMs) return;
  edgeMs = moved;
  markPlanChanged();
  notifyListeners();
}

void StoryboardStore::endEdgeDrag() {
  if (!drag_) return;
  RunningDrag finished = std::move(*drag_);
  drag_.reset();
  try {
    save();
  } catch (...) {
    // As for any edit: the trim is taken back in memory and leaves no undo step.
    if (!undoStack_.empty() && undoStack_.back() == finished.before) undoStack_.pop_back();
    restore(finished.before);
    markPlanChanged();
    error_ = UserMessage::fromCurrentFailure();
    keepPlayheadInCut();
    notifyListeners();
    throw;
  }
  dropUndoStepsBeyondLimit();
  keepPlayheadInCut();
  notifyListeners();
}

}  // namespace core
