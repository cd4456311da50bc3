#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/editor/cue_builder.h"

namespace core {
namespace {

TEST(CueBuilderTest, GapsOfMoreThan800MsStartANewCue) {
  EXPECT_EQ(groupWordsIntoCues({{0, 200, "one"}, {1000, 1200, "two"}, {2001, 2300, "three"}}),
            (std::vector<GroupedCue>{{0, 1200, "one two"}, {2001, 2300, "three"}}));
}

TEST(CueBuilderTest, SentenceEndsCloseTheCue) {
  EXPECT_EQ(groupWordsIntoCues({{0, 100, "Done."},
                                {100, 200, "Why?"},
                                {200, 300, "Yes!"},
                                {300, 400, "well…"},
                                {400, 500, "then,"},
                                {500, 600, "go"}}),
            (std::vector<GroupedCue>{
                {0, 100, "Done."}, {100, 200, "Why?"}, {200, 300, "Yes!"}, {300, 600, "well… then, go"}}));
}

TEST(CueBuilderTest, BlankWordsAreDroppedAndWordsTrimmed) {
  // The blank word's late end does not become the cue's end nor the base of the gap test.
  EXPECT_EQ(groupWordsIntoCues({{0, 100, "  hello\t"}, {150, 5000, " \u3000 "}, {900, 1000, "\nthere "}}),
            (std::vector<GroupedCue>{{0, 1000, "hello there"}}));
  EXPECT_TRUE(groupWordsIntoCues({{0, 100, " "}}).empty());
  EXPECT_TRUE(groupWordsIntoCues({}).empty());
}

TEST(CueBuilderTest, LengthLimitCountsUtf16UnitsAndTheSeparatingSpace) {
  const std::string word31(31, 'a');
  // 31 + 1 + 32 = 64 units fit; one more unit does not.
  EXPECT_EQ(groupWordsIntoCues({{0, 10, word31}, {10, 20, std::string(32, 'b')}}).size(), 1u);
  EXPECT_EQ(groupWordsIntoCues({{0, 10, word31}, {10, 20, std::string(33, 'b')}}).size(), 2u);
  // "😀" is one character but two UTF-16 units (four UTF-8 bytes): 31 + 1 + 30 + 2 = 64.
  const std::string withEmoji = std::string(30, 'b') + "😀";
  EXPECT_EQ(groupWordsIntoCues({{0, 10, word31}, {10, 20, withEmoji}}).size(), 1u);
  EXPECT_EQ(groupWordsIntoCues({{0, 10, word31}, {10, 20, withEmoji + "c"}}).size(), 2u);
  // "é" is one UTF-16 unit though two UTF-8 bytes.
  EXPECT_EQ(groupWordsIntoCues({{0, 10, word31}, {10, 20, std::string(31, 'b') + "é"}}).size(), 1u);

  // A word longer than the limit makes a cue of its own.
  const std::string longWord(70, 'x');
  EXPECT_EQ(groupWordsIntoCues({{0, 10, "a"}, {10, 20, longWord}, {20, 30, "b"}}),
            (std::vector<GroupedCue>{{0, 10, "a"}, {10, 20, longWord}, {20, 30, "b"}}));
}

}  // namespace
}  // namespace core
