#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/word_timing.h"

namespace core {

// One caption made of consecutive words; times in the take's own media, milliseconds.
struct GroupedCue {
  std::int64_t startMs = 0;
  std::int64_t endMs = 0;
  std::string text;
  bool operator==(const GroupedCue&) const = default;
};

// The longest silence between two words of one cue, and the longest cue text that joining
// words may make, in UTF-16 code units.
inline constexpr std::int64_t kCueMaxGapMs = 800;
inline constexpr std::size_t kCueMaxLength = 64;

// Groups recognised words, in recognition order, into captions: a cue closes after a word
// that ends in ".", "?" or "!", before a word that follows a gap of more than kCueMaxGapMs,
// and before a word that would make its text longer than kCueMaxLength (a longer single
// word makes a cue of its own). Words that are only white space are skipped. Pure.
std::vector<GroupedCue> groupWordsIntoCues(const std::vector<WordTiming>& words);

}  // namespace core
