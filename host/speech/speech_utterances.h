#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Cutting a recording into utterances at its silences, so the recogniser hears one stretch
// of speech at a time and its times can be placed in the recording.
namespace host {

// A stretch of samples, [begin, end).
struct Utterance {
  std::size_t begin = 0;
  std::size_t end = 0;
  // Set on a piece of longer speech that was cut without a pause: the sample where the
  // cut lies. The piece and the one before it both reach across it by the overlap, so a
  // word spoken across the cut is heard whole by both; their words are joined there.
  std::optional<std::size_t> cut;
  bool operator==(const Utterance&) const = default;
};

struct UtteranceRules {
  int frameMs = 10;          // loudness is judged per frame
  int minSilenceMs = 400;    // a quieter stretch at least this long ends an utterance
  int minSpeechMs = 60;      // shorter sounds (clicks) are not speech
  int paddingMs = 150;       // kept on each side, so soft word edges are not cut off
  int maxUtteranceMs = 15000;  // longer speech is cut at its quietest frame ...
  int overlapMs = 1000;        // ... into pieces that reach this far across the cut
  // A frame is speech when it is louder than the absolute minimum and either this much
  // louder than the recording's quiet floor (the loudness of its quietest tenth) ...
  double aboveFloorDb = 12.0;
  // ... or no more than this much quieter than its loud level (that of its loudest tenth).
  double belowLoudDb = 20.0;
  double minimumDb = -60.0;  // relative to full scale
};

// The utterances of `samples` (mono at `sampleRate`), in order of their start; none when
// nothing is loud enough to be speech. Only the pieces of longer speech overlap, each with
// the one before it.
std::vector<Utterance> findUtterances(std::span<const std::int16_t> samples, int sampleRate,
                                      const UtteranceRules& rules = {});

}  // namespace host
