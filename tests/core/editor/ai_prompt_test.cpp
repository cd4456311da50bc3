/*
 * Tests the wording of the assist prompt and the decoding of the model's reply. assistPrompt turns
 * a cut's length and its cues into a transcript header with timestamped lines; stripCodeFences
 * peels a leading markdown fence off a reply; parseAssistReply strips fences, parses the JSON and
 * keeps the title, summary and chapters that fit the cut, throwing base::Failure when the reply is
 * malformed or holds nothing usable. failureOf turns such throws into text, so that success and
 * failure cases can share one table.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "core/editor/ai_prompt.h"

namespace {

using core::AssistReply;
using core::Chapter;
using core::OutputCue;
using core::parseAssistReply;
using core::stripCodeFences;
using testing::ElementsAre;
using testing::StartsWith;

// The failure text of decoding `reply` for a cut of `durationMs`, or "" when it decodes.
std::string failureOf(const std::string& reply, std::int64_t durationMs = 60000) {
  try {
    parseAssistReply(reply, durationMs);
  } catch (const base::Failure& failure) {
    // The text is compared whole, including a leading kind such as "FormatException: ".
    return failure.what();
  }
  // An empty result marks success, so a case expecting "" asserts that the reply decodes.
  return "";
}

// The length is rounded to whole seconds (62500 ms gives 63, 62499 gives 62) and each cue's start
// to tenths (250 gives 0.3, 1250 gives 1.3, 61049 gives 61.0); cue ends are not shown. With no
// cues, the header and its blank line still appear.
TEST(AiPromptTest, GivesTheLengthAndEveryCueAtItsOutputTime) {
  const std::vector<OutputCue> cues = {
      {250, 900, "Hello there."}, {1250, 2000, "Next, the menu."}, {61049, 62000, "Bye"}};
  EXPECT_EQ(core::assistPrompt(62500, cues),
            "Transcript of a 63-second screen recording (timestamps are seconds from the "
            "start):\n\n[0.3s] Hello there.\n[1.3s] Next, the menu.\n[61.0s] Bye");
  EXPECT_EQ(core::assistPrompt(62499, {}),
            "Transcript of a 62-second screen recording (timestamps are seconds from the "
            "start):\n\n");
}

// A fence is stripped only when it opens the reply after whitespace: its first line, any language
// tag in any case, is dropped, and the rest up to a closing fence or the end is trimmed. Text
// after the closing fence is lost, and with no line break after the opening fence nothing remains.
TEST(AiPromptTest, StripsTheFencesModelsWrapJsonIn) {
  struct Case {
    const char* reply;
    const char* stripped;
  };
  const Case cases[] = {
      {"```json\n{\"title\": \"A\"}\n```", "{\"title\": \"A\"}"},
      {"  \n```\n{}\n```  \n", "{}"},
      {"```JSON  \n  {\"a\": 1}  \n```\nThat is all.", "{\"a\": 1}"},
      {"```json\n{\"a\": 1}", "{\"a\": 1}"},  // never closed
      {"```{\"a\": 1}```", ""},               // no line after the opening fence
      {"\t{\"a\": 1}\n", "{\"a\": 1}"},
      {"Here: ```json\n{}\n```", "Here: ```json\n{}\n```"},  // a fence not at the start stays
  };
  for (const Case& c : cases) EXPECT_EQ(stripCodeFences(c.reply), c.stripped) << c.reply;
}

// Seconds become milliseconds, rounded: 12.3456 s is 12345.6 ms, giving 12346. Titles are trimmed.
TEST(AiPromptTest, DecodesAFencedReplyWithALanguageLine) {
  const AssistReply reply = parseAssistReply(
      "```json\n"
      "{\"title\": \"  Setting up the build  \", \"summary\": \"Two steps.\",\n"
      " \"chapters\": [{\"atSeconds\": 0, \"title\": \" Start \"},\n"
      "              {\"atSeconds\": 12.3456, \"title\": \"Build\"}]}\n"
      "```",
      60000);
  EXPECT_EQ(reply.title, "Setting up the build");
  EXPECT_EQ(reply.summary, "Two steps.");
  EXPECT_THAT(reply.chapters, ElementsAre(Chapter{0, "Start"}, Chapter{12346, "Build"}));
}

// The cut is 10000 ms, and a chapter is kept only if its rounded time lies in [0, 10000): 9.9994 s
// gives 9999 and stays, while 9.9995 s rounds to 10000 and goes; -0.0004 s rounds to 0 and stays,
// while -0.0005 s falls below zero. A time given as text, or a missing or null title, drops only
// that chapter, with no failure.
TEST(AiPromptTest, KeepsOnlyChaptersWithATimeAndTitleInsideTheCut) {
  const AssistReply reply = parseAssistReply(
      R"({"chapters": [
        {"atSeconds": 30, "title": "Later first"},
        {"atSeconds": 9.9994, "title": "Just inside"},
        {"atSeconds": 9.9995, "title": "Rounds onto the end"},
        {"atSeconds": 10, "title": "At the end"},
        {"atSeconds": 11, "title": "Past the end"},
        {"atSeconds": -0.0004, "title": "Rounds to zero"},
        {"atSeconds": -0.0005, "title": "Before the start"},
        {"atSeconds": "5", "title": "Time as text"},
        {"atSeconds": 5},
        {"atSeconds": 6, "title": null},
        {"title": "No time"}
      ]})",
      10000);
  // The reply's order stands; nothing is sorted.
  EXPECT_THAT(reply.chapters,
              ElementsAre(Chapter{9999, "Just inside"}, Chapter{0, "Rounds to zero"}));
  EXPECT_EQ(reply.title, std::nullopt);
  EXPECT_TRUE(reply.summary.is_null());
}

// The summary is kept as raw JSON of whatever type it came in; absent and null both give a null
// value.
TEST(AiPromptTest, CarriesTheSummaryAsItCame) {
  EXPECT_EQ(parseAssistReply(R"({"title": "T", "summary": {"lines": 2}})", 1000).summary,
            base::Json({{"lines", 2}}));
  EXPECT_TRUE(parseAssistReply(R"({"title": "T", "summary": null})", 1000).summary.is_null());
  EXPECT_TRUE(parseAssistReply(R"({"title": "T"})", 1000).summary.is_null());
}

// An empty-string summary or a chapter with an empty title counts as usable, but a blank title
// does not, and neither does a numeric summary alone. A value of the wrong type fails with cast
// text instead of the try-again message.
TEST(AiPromptTest, RefusesRepliesWithNothingUsable) {
  const std::string tryAgain =
      "Exception: AI reply had no usable title, summary, or chapters — try again.";
  struct Case {
    const char* reply;
    std::string failure;
  };
  const Case cases[] = {
      // An empty summary is still a summary.
      {R"({"summary": ""})", ""},
      {R"({"title": "x"})", ""},
      {R"({"chapters": [{"atSeconds": 1, "title": ""}]})", ""},
      {R"({"title": "   "})", tryAgain},
      {R"({"title": null, "summary": 3, "chapters": null})", tryAgain},
      {R"({"chapters": [{"atSeconds": 60, "title": "At the end"}]})", tryAgain},
      {R"({})", tryAgain},
      {R"([{"title": "x"}])",
       "type 'List<dynamic>' is not a subtype of type 'Map<String, dynamic>' in type cast"},
      {R"("title")", "type 'String' is not a subtype of type 'Map<String, dynamic>' in type cast"},
      {R"({"title": 7, "summary": "s"})",
       "type 'int' is not a subtype of type 'String?' in type cast"},
      {R"({"summary": "s", "chapters": {"atSeconds": 1}})",
       "type '_Map<String, dynamic>' is not a subtype of type 'List<dynamic>?' in type cast"},
      {R"({"summary": "s", "chapters": [{"atSeconds": 1, "title": "a"}, 2]})",
       "type 'int' is not a subtype of type 'Map<String, dynamic>' in type cast"},
  };
  // failureOf's default cut of 60000 ms puts the chapter at 60 s exactly on the end, so it is
  // dropped.
  for (const Case& c : cases) EXPECT_EQ(failureOf(c.reply), c.failure) << c.reply;
}

// Unfenced JSON must be the whole reply: prose before or after it, or an empty reply, fails in the
// JSON parse.
TEST(AiPromptTest, ProseAroundTheObjectFailsAsJson) {
  EXPECT_THAT(failureOf("Sure! Here is the JSON: {\"title\": \"x\"}"),
              StartsWith("FormatException: "));
  EXPECT_THAT(failureOf("{\"title\": \"x\"} Hope this helps."), StartsWith("FormatException: "));
  EXPECT_THAT(failureOf(""), StartsWith("FormatException: "));
}

}  // namespace
