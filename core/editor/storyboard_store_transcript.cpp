// The take's transcript and the suggestions drawn from it: recognition into cues, filler
// words, silences, and tightening the cut by all of them at once.
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "base/errors.h"
#include "base/strings.h"
#include "core/editor/cue_builder.h"
#include "core/editor/storyboard_store.h"

namespace core {

namespace {

// The shortest gap between two cues that counts as a silence.
constexpr std::int64_t kMinSilenceMs = 1500;

constexpr std::array<std::string_view, 14> kFillerWords = {
    "um",   "uh", "erm",     "hmm",   "you know",  "sort of",  "kind of",
    "like", "so", "okay so", "right", "basically", "actually", "i mean"};

// The marks that may end a recognised word or phrase.
constexpr std::array<std::string_view, 5> kTrailingMarks = {".", ",", "!", "?", "…"};

constexpr const char* kSpeechNotGranted = "Speech recognition permission not granted.";
constexpr const char* kSegmentWithoutSegments = "seg_01";

// The id of the first segment (deleted ones too) whose span holds `sourceMs`; else the last
// segment's; "seg_01" for a take without segments.
std::string segmentIdAt(const std::vector<Segment>& segments, std::int64_t sourceMs) {
  for (const Segment& segment : segments) {
    if (segment.sourceInMs <= sourceMs && sourceMs < segment.sourceOutMs) return segment.id;
  }
  return segments.empty() ? kSegmentWithoutSegments : segments.back().id;
}

std::vector<TranscriptCue> cuesOver(const std::vector<GroupedCue>& grouped,
                                    const std::vector<Segment>& segments) {
  std::vector<TranscriptCue> cues;
  cues.reserve(grouped.size());
  for (const GroupedCue& cue : grouped) {
    cues.push_back(
        TranscriptCue{segmentIdAt(segments, cue.startMs), cue.startMs, cue.endMs, cue.text});
  }
  return cues;
}

// `text` without the run of marks at its end.
std::string_view withoutTrailingMarks(std::string_view text) {
  for (bool stripped = true; stripped;) {
    stripped = false;
    for (std::string_view mark : kTrailingMarks) {
      if (text.ends_with(mark)) {
        text.remove_suffix(mark.size());
        stripped = true;
      }
    }
  }
  return text;
}

bool isFiller(const std::string& cueText) {
  const std::string normalised = base::trim(base::toLowerCase(cueText));
  const std::string_view words = withoutTrailingMarks(normalised);
  return std::find(kFillerWords.begin(), kFillerWords.end(), words) != kFillerWords.end();
}

// A range [startMs, endMs) of the cut as played.
struct OutputRange {
  std::int64_t startMs = 0;
  std::int64_t endMs = 0;
};

}  // namespace

QCoro::Task<void> StoryboardStore::transcribe() {
  auto self = shared_from_this();
  transcription_.emplace();
  error_.reset();
  notifyListeners();
  try {
    if (!co_await capture_->requestSpeechPermission()) throw base::Exception(kSpeechNotGranted);
    TranscriptionProgress onProgress = [store = weak_from_this()](int percent) {
      if (const auto alive = store.lock()) alive->setTranscriptionPercent(percent);
    };
    const std::vector<WordTiming> words =
        co_await capture_->transcribeWords(mediaPath(), std::move(onProgress));
    // The sidecar may have been replaced by an undo while the host listened: read it now.
    sidecar_->cues = cuesOver(groupWordsIntoCues(words), sidecar_->segments);
    ++cuesRevision_;
    save();
  } catch (...) {
    error_ = UserMessage::fromCurrentFailure();
  }
  transcription_.reset();
  notifyListeners();
}

void StoryboardStore::setTranscriptionPercent(int percent) {
  if (!transcription_ || transcription_->percent == percent) return;
  transcription_->percent = percent;
  notifyListeners();
}

std::vector<TranscriptCue> StoryboardStore::fillerCues() const {
  const Storyboard board = storyboard();
  std::vector<TranscriptCue> fillers;
  for (const TranscriptCue& cue : sidecar().cues) {
    if (isFiller(cue.text) && board.outputMsForSource(cue.startMs)) fillers.push_back(cue);
  }
  return fillers;
}

std::vector<SilenceSpan> StoryboardStore::silenceSpans() const {
  std::vector<TranscriptCue> cues = sidecar().cues;
  std::stable_sort(cues.begin(), cues.end(), [](const TranscriptCue& a, const TranscriptCue& b) {
    return a.startMs < b.startMs;
  });
  const Storyboard board = storyboard();
  std::vector<SilenceSpan> spans;
  for (std::size_t i = 1; i < cues.size(); ++i) {
    const TranscriptCue& before = cues[i - 1];
    const TranscriptCue& after = cues[i];
    if (after.startMs - before.endMs < kMinSilenceMs) continue;
    // Both ends must lie in the cut, and in order there: a gap across a removed or moved
    // part is not one silence of the cut.
    const std::optional<std::int64_t> first = board.outputMsForSource(before.endMs);
    const std::optional<std::int64_t> last = board.outputMsForSource(after.startMs - 1);
    if (first && last && *last > *first) spans.push_back(SilenceSpan{*first, *last + 1});
  }
  return spans;
}

std::int64_t StoryboardStore::tightenCount() const {
  return static_cast<std::int64_t>(fillerCues().size() + silenceSpans().size());
}

void StoryboardStore::tighten() {
  const std::vector<TranscriptCue> fillers = fillerCues();
  const std::vector<SilenceSpan> silences = silenceSpans();
  if (fillers.empty() && silences.empty()) return;

  std::vector<OutputRange> ranges;
  const Storyboard board = storyboard();
  for (const TranscriptCue& cue : fillers) {
    if (const std::optional<std::int64_t> start = board.outputMsForSource(cue.startMs)) {
      ranges.push_back(OutputRange{*start, *start + cue.endMs - cue.startMs});
    }
  }
  for (const SilenceSpan& silence : silences) {
    ranges.push_back(OutputRange{silence.startMs, silence.endMs});
  }
  // Cutting from the end leaves the positions of the earlier ranges as they were.
  std::stable_sort(ranges.begin(), ranges.end(), [](const OutputRange& a, const OutputRange& b) {
    return a.startMs > b.startMs;
  });
  mutate([&] {
    Storyboard edited = storyboard();
    for (const OutputRange& range : ranges) edited.snipOutputRangeRaw(range.startMs, range.endMs);
  });
}

}  // namespace core
