/*
 * Merges the words of two overlapping pieces, comparing doubled middles against doubled times, so
 * halves never need division.
 */
#include "host/speech/word_join.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace host {
namespace {

// Twice the middle of `word`, so halves need no rounding.
std::int64_t doubleMiddle(const WordTiming& word) { return word.startMs + word.endMs; }

}  // namespace

void appendAcrossCut(std::vector<WordTiming>& words, std::vector<WordTiming> piece,
                     std::int64_t cutMs) {
  while (!words.empty() && doubleMiddle(words.back()) >= 2 * cutMs) words.pop_back();
  const std::int64_t keptUntil =
      words.empty() ? std::numeric_limits<std::int64_t>::min() / 2 : words.back().endMs;
  const auto first = std::find_if(piece.begin(), piece.end(), [&](const WordTiming& word) {
    return doubleMiddle(word) > 2 * keptUntil;
  });
  words.insert(words.end(), std::make_move_iterator(first), std::make_move_iterator(piece.end()));
}

}  // namespace host
