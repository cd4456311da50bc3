#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/json.h"
#include "services/ai/ai_messages.h"

namespace services {
namespace {

struct DecodeCase {
  const char* name;
  const char* reply;
  std::string text;
  AiStop stop;
  std::optional<std::string> refusalCategory;
};

TEST(AiResponseDecode, TakesTextBlocksStopReasonAndRefusalCategory) {
  const DecodeCase cases[] = {
      {"text blocks joined, other blocks skipped",
       R"({"content":[{"type":"text","text":"Hello, "},{"type":"tool_use","id":"t1","input":{}},)"
       R"({"type":"text","text":"world"}],"stop_reason":"end_turn"})",
       "Hello, world", AiStop::endTurn, std::nullopt},
      {"malformed blocks skipped",
       R"({"content":["text",7,null,{"type":"text"},{"type":"text","text":5},)"
       R"({"type":"image","text":"not text"},{"type":"text","text":""},{"type":"text","text":"ok"}]})",
       "ok", AiStop::unknown, std::nullopt},
      {"content not a list", R"({"content":"plain","stop_reason":"max_tokens"})", "",
       AiStop::maxTokens, std::nullopt},
      {"no content", R"({"stop_reason":null,"model":null})", "", AiStop::unknown, std::nullopt},
      {"refusal with category",
       R"({"content":[],"stop_reason":"refusal","stop_details":{"type":"refusal","category":"cyber"}})",
       "", AiStop::refusal, "cyber"},
      {"refusal without details", R"({"stop_reason":"refusal"})", "", AiStop::refusal,
       std::nullopt},
      {"category of another type", R"({"stop_reason":"refusal","stop_details":{"category":3}})",
       "", AiStop::refusal, std::nullopt},
      {"details not an object", R"({"stop_reason":"refusal","stop_details":"bio"})", "",
       AiStop::refusal, std::nullopt},
      {"usage counts as doubles, nulls and absent",
       R"({"model":"claude-opus-4-8","stop_reason":"stop_sequence",)"
       R"("usage":{"input_tokens":12.9,"output_tokens":null,"cache_read_input_tokens":3}})",
       "", AiStop::stopSequence, std::nullopt},
      {"usage not an object is ignored", R"({"stop_reason":"pause_turn","usage":[1]})", "",
       AiStop::pauseTurn, std::nullopt},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AiResponse response = AiResponse::fromJson(base::parseJson(c.reply));
    EXPECT_EQ(response.text, c.text);
    EXPECT_EQ(response.stop, c.stop);
    EXPECT_EQ(response.refusalCategory, c.refusalCategory);
  }
}

TEST(AiResponseDecode, StopReasonsFromTheWire) {
  const std::pair<std::optional<std::string>, AiStop> cases[] = {
      {"end_turn", AiStop::endTurn},         {"max_tokens", AiStop::maxTokens},
      {"tool_use", AiStop::toolUse},         {"stop_sequence", AiStop::stopSequence},
      {"pause_turn", AiStop::pauseTurn},     {"refusal", AiStop::refusal},
      {"model_context_window_exceeded", AiStop::unknown},
      {"END_TURN", AiStop::unknown},         {"", AiStop::unknown},
      {std::nullopt, AiStop::unknown},
  };
  for (const auto& [wire, stop] : cases) {
    SCOPED_TRACE(wire.value_or("(absent)"));
    EXPECT_EQ(aiStopFromWire(wire), stop);
  }
}

TEST(AiResponseDecode, MistypedMembersFailWithTheCastText) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"model":7,"content":[{"type":"text","text":"x"}]})",
       "type 'int' is not a subtype of type 'String?' in type cast"},
      {R"({"stop_reason":["end_turn"]})",
       "type 'List<dynamic>' is not a subtype of type 'String?' in type cast"},
      {R"({"stop_reason":{"a":1}})",
       "type '_Map<String, dynamic>' is not a subtype of type 'String?' in type cast"},
      {R"({"usage":{"input_tokens":"12"}})",
       "type 'String' is not a subtype of type 'num?' in type cast"},
      {R"({"usage":{"cache_creation_input_tokens":true}})",
       "type 'bool' is not a subtype of type 'num?' in type cast"},
  };
  for (const auto& [reply, text] : cases) {
    SCOPED_TRACE(reply);
    try {
      AiResponse::fromJson(base::parseJson(reply));
      ADD_FAILURE() << "decoded without a type error";
    } catch (const base::TypeError& error) {
      EXPECT_STREQ(error.what(), text);
    }
  }
}

TEST(AiUsageDecode, TruncatesNumbersAndZeroesAbsentCounts) {
  const AiUsage usage = AiUsage::fromJson(base::parseJson(
      R"({"input_tokens":12.9,"output_tokens":-3.5,"cache_read_input_tokens":40})"));
  EXPECT_EQ(usage.inputTokens, 12);
  EXPECT_EQ(usage.outputTokens, -3);
  EXPECT_EQ(usage.cacheReadInputTokens, 40);
  EXPECT_EQ(usage.cacheCreationInputTokens, 0);
}

}  // namespace
}  // namespace services
