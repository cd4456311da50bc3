/*
 * Checks appendAcrossCut, which appends the words a later piece heard onto those of the piece
 * before, given the cut between them in milliseconds. Around the cut, each word must come once and
 * from one piece, the piece holding most of it. The later piece replaces the earlier piece's words
 * past the cut, and anything it heard inside a word already kept is dropped.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/speech/word_join.h"

namespace host {
namespace {

// Words joined by single spaces as text@start-end, with no trailing space.
std::string describe(const std::vector<WordTiming>& words) {
  std::string text;
  for (const WordTiming& word : words) {
    text += (text.empty() ? "" : " ") + word.text + "@" + std::to_string(word.startMs) + "-" +
            std::to_string(word.endMs);
  }
  return text;
}

// Both pieces heard [4000, 6000) around the cut at 5000.
TEST(WordJoin, EachWordAroundTheCutIsKeptOnceFromOnePiece) {
  const struct {
    const char* name;
    std::vector<WordTiming> before;
    std::vector<WordTiming> after;
    const char* joined;
  } cases[] = {
      {"the same words from both pieces come once",
       {{"earlier", 1000, 1400}, {"much", 4300, 4700}, {"there", 5200, 5600}},
       {{"much", 4300, 4700}, {"there", 5200, 5600}, {"later", 8000, 8400}},
       "earlier@1000-1400 much@4300-4700 there@5200-5600 later@8000-8400"},
      {"a word across the cut, mostly before it, comes from the piece before",
       {{"leisure", 4800, 5100}},
       {{"pleasure", 4700, 5100}, {"to", 5100, 5300}},
       "leisure@4800-5100 to@5100-5300"},
      {"a word across the cut, mostly after it, comes from the piece after",
       {{"how", 4500, 4800}, {"mock", 4900, 5200}},
       {{"how", 4500, 4800}, {"much", 4880, 5210}},
       "how@4500-4800 much@4880-5210"},
      {"the piece before's words past the cut give way to the other's",
       {{"in", 4600, 4700}, {"is", 5300, 5500}},
       {{"in", 4600, 4700}, {"his", 5250, 5500}, {"power", 5500, 5900}},
       "in@4600-4700 his@5250-5500 power@5500-5900"},
      {"what the piece after heard inside a word kept before is dropped",
       {{"currently", 4700, 5200}},
       {{"current", 4700, 4950}, {"lee", 4950, 5200}, {"in", 5200, 5300}},
       "currently@4700-5200 in@5200-5300"},
      {"nothing heard before the cut", {}, {{"for", 4100, 4300}, {"them", 5300, 5600}},
       "for@4100-4300 them@5300-5600"},
      {"nothing heard after the cut", {{"for", 4100, 4300}}, {}, "for@4100-4300"},
  };
  for (const auto& c : cases) {
    std::vector<WordTiming> words = c.before;
    // words starts as the earlier piece's list and is extended in place with what survives of the
    // later one.
    appendAcrossCut(words, c.after, 5000);
    EXPECT_EQ(describe(words), c.joined) << c.name;
  }
}

}  // namespace
}  // namespace host
