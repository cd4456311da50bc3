/*
 * Builds the same large, fully populated Sidecar on every run, for benchmarks to measure.
 * makeLongTake splits the take into equal segments. It deletes every eighth one and keeps the rest
 * in order. It spreads cues evenly over all segments, with word counts and peak values drawn from
 * one fixed pseudo-random Sequence. tighteningRanges derives 500 snip ranges from a cut length.
 */
#pragma once

// A generated long take for benchmarks: two hours, 400 segments (every eighth deleted),
// 15,000 transcript cues, 20,000 peak values and the carried keys a finished take holds.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "core/model/sidecar.h"

namespace bench {

inline constexpr std::int64_t kLongTakeMs = 2 * 60 * 60 * 1000;
inline constexpr int kLongTakeSegments = 400;
inline constexpr int kLongTakeCues = 15000;
inline constexpr int kLongTakePeaks = 20000;

// A fixed pseudo-random sequence, so every run measures the same document.
class Sequence {
 public:
  std::uint32_t next() {
    // A linear congruential step; unsigned overflow wraps modulo 2^32, and the shift drops the
    // weak low 8 bits.
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  // Gives 0.000 to 1.000 in steps of 0.001.
  double unit() { return static_cast<double>(next() % 1001) / 1000.0; }

 private:
  std::uint32_t state_ = 12345u;
};

inline std::string segmentIdOf(int index) {
  std::string number = std::to_string(index + 1);
  // Pads to two digits: index 0 gives "seg_01", index 99 gives "seg_100".
  if (number.size() < 2) number.insert(0, "0");
  return "seg_" + number;
}

inline core::Sidecar makeLongTake() {
  Sequence random;
  core::Sidecar take{.generator = "brevanta/0.1.0", .file = "Long take.mp4", .durationMs = kLongTakeMs};

  // 7,200,000 / 400 is exactly 18,000 ms, so the segments tile the take with no remainder.
  const std::int64_t segmentMs = kLongTakeMs / kLongTakeSegments;
  base::Json pauses = base::Json::array();
  for (int i = 0; i < kLongTakeSegments; ++i) {
    core::Segment segment{.id = segmentIdOf(i), .sourceInMs = i * segmentMs,
                          .sourceOutMs = (i + 1) * segmentMs};
    // Indices 7, 15, 23 and so on are deleted: 50 of 400, leaving 350 in order.
    if (i % 8 == 7) {
      segment.state = core::kStateDeleted;
    } else {
      take.order.push_back(segment.id);
    }
    if (i % 10 == 0) segment.title = "Part " + std::to_string(i / 10 + 1);
    // Records one pause per boundary between segments, 399 in all.
    if (i > 0) pauses.push_back({{"atMs", segment.sourceInMs}});
    take.segments.push_back(std::move(segment));
  }

  static const char* const kWords[] = {"so", "here", "we", "open", "the", "editor", "and",
                                       "trim", "this", "take", "before", "sharing", "it."};
  // 7,200,000 / 15,000 gives 480 ms per cue; each ends 60 ms before the next starts. Cue 40 starts
  // at 19,200 ms, in segment index 1, "seg_02", so cues also fall in deleted segments.
  const std::int64_t cueStepMs = kLongTakeMs / kLongTakeCues;
  for (int i = 0; i < kLongTakeCues; ++i) {
    const std::int64_t startMs = i * cueStepMs;
    std::string text;
    // Each cue gets 3 to 8 words.
    for (int w = 0, count = 3 + static_cast<int>(random.next() % 6); w < count; ++w) {
      if (!text.empty()) text += ' ';
      text += kWords[random.next() % std::size(kWords)];
    }
    take.cues.push_back(core::TranscriptCue{.segId = segmentIdOf(static_cast<int>(startMs / segmentMs)),
                                            .startMs = startMs,
                                            .endMs = startMs + cueStepMs - 60,
                                            .text = std::move(text)});
  }
  // The chapters lie 250 s apart; the last starts at 5,750,000 ms, inside the take.
  for (int i = 0; i < 24; ++i) {
    take.chapters.push_back(core::Chapter{.atMs = i * 250000, .title = "Chapter " + std::to_string(i + 1)});
  }
  take.aiTitle = "Editing a long take";

  base::Json peaks = base::Json::array();
  // The peaks draw from the sequence after the cues, so changing the cue loop changes every peak
  // value.
  for (int i = 0; i < kLongTakePeaks; ++i) peaks.push_back(random.unit());
  take.extra["createdAt"] = "2026-12-12T18:31:11.123Z";
  take.extra["recording"] = {{"capture", "display"},
                             {"video", {{"width", 2560}, {"height", 1440}}},
                             {"pauses", std::move(pauses)},
                             {"scraps", base::Json::array()}};
  take.extra["peaks"] = {{"bucketMs", 200}, {"values", std::move(peaks)}};
  take.extra["look"] = {{"ground", 1}, {"paddingPx", 48}, {"cornerRadiusPx", 12},
                        {"autoZoom", false}, {"smoothCursor", true}};
  take.extra["aiSummary"] = {{"summary", "A walk through the editor."},
                             {"provider", "byo-claude"},
                             {"generatedAt", "2026-12-12T19:02:44.512Z"}};
  return take;
}

// 500 output ranges spread over the cut, as tightening collects them (filler words of
// a few hundred milliseconds and silences of a second or more), latest first.
inline std::vector<std::pair<std::int64_t, std::int64_t>> tighteningRanges(std::int64_t cutMs) {
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  const std::int64_t stepMs = cutMs / 500;
  for (std::int64_t i = 0; i < 500; ++i) {
    const std::int64_t startMs = i * stepMs + 700 + (i % 7) * 900;
    // Every third range lasts 1,500 to 3,900 ms; the others last 250 to 610 ms.
    const std::int64_t lengthMs = i % 3 == 0 ? 1500 + (i % 5) * 600 : 250 + (i % 4) * 120;
    ranges.emplace_back(startMs, startMs + lengthMs);
  }
  std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  return ranges;
}

}  // namespace bench
