/*
 * Converts Messages API records to and from JSON. Requests are written member by member. Replies
 * are read leniently for their text, stop reason and refusal category, but a mistyped model, stop
 * reason or usage count throws, which marks the reply as malformed.
 */
#include "services/ai/ai_messages.h"

#include "base/errors.h"
#include "base/json_fields.h"
#include "base/numbers.h"

namespace services {

namespace {

// Absent or null gives 0, a floating number is truncated so 12.9 gives 12, and any other type
// throws base::TypeError. Floats are tested first so that they go through base::truncateToInt
// rather than the integer read.
std::int64_t countOrZero(const base::Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return 0;
  if (found->is_number_float()) return base::truncateToInt(found->get<double>());
  if (found->is_number()) return found->get<std::int64_t>();
  throw base::TypeError::cast(base::jsonTypeName(*found), "num?");
}

// Skips anything that is not an object of type "text" with a string "text". For blocks of text
// "a", a tool use and text "b", the result is "ab". A missing or non-array content gives an empty
// string.
std::string joinedText(const base::Json& object) {
  std::string text;
  const auto content = object.find("content");
  if (content == object.end() || !content->is_array()) return text;
  for (const base::Json& block : *content) {
    if (!block.is_object()) continue;
    const auto type = block.find("type");
    const auto blockText = block.find("text");
    if (type == block.end() || *type != "text") continue;
    if (blockText == block.end() || !blockText->is_string()) continue;
    text += blockText->get_ref<const std::string&>();
  }
  return text;
}

// Only a string category inside an object stop_details counts; any other shape gives none rather
// than throwing.
std::optional<std::string> refusalCategoryOf(const base::Json& object) {
  const auto details = object.find("stop_details");
  if (details == object.end() || !details->is_object()) return std::nullopt;
  const auto category = details->find("category");
  if (category == details->end() || !category->is_string()) return std::nullopt;
  return category->get<std::string>();
}

}  // namespace

std::string_view aiRoleWireName(AiRole role) {
  switch (role) {
    case AiRole::user:
      return "user";
  }
  // Reached only for a value outside the enum's one named role.
  return "user";
}

base::Json AiMessage::toJson() const {
  base::Json json = base::Json::object();
  json["role"] = aiRoleWireName(role);
  json["content"] = content;
  return json;
}

base::Json AiRequest::toJson() const {
  base::Json wireMessages = base::Json::array();
  for (const AiMessage& message : messages) wireMessages.push_back(message.toJson());
  base::Json json = base::Json::object();
  json["model"] = model;
  json["max_tokens"] = maxTokens;
  json["messages"] = std::move(wireMessages);
  json["system"] = system;
  return json;
}

// Matches the wire names exactly; an absent reason or one not listed here gives unknown.
AiStop aiStopFromWire(const std::optional<std::string>& wire) {
  if (!wire) return AiStop::unknown;
  if (*wire == "end_turn") return AiStop::endTurn;
  if (*wire == "max_tokens") return AiStop::maxTokens;
  if (*wire == "tool_use") return AiStop::toolUse;
  if (*wire == "stop_sequence") return AiStop::stopSequence;
  if (*wire == "pause_turn") return AiStop::pauseTurn;
  if (*wire == "refusal") return AiStop::refusal;
  return AiStop::unknown;
}

AiUsage AiUsage::fromJson(const base::Json& object) {
  return AiUsage{
      .inputTokens = countOrZero(object, "input_tokens"),
      .outputTokens = countOrZero(object, "output_tokens"),
      .cacheReadInputTokens = countOrZero(object, "cache_read_input_tokens"),
      .cacheCreationInputTokens = countOrZero(object, "cache_creation_input_tokens"),
  };
}

AiResponse AiResponse::fromJson(const base::Json& object) {
  AiResponse response;
  response.text = joinedText(object);
  response.refusalCategory = refusalCategoryOf(object);
  // The model's name is not kept, but a reply that names it wrongly is malformed.
  base::json_fields::optionalString(object, "model");
  response.stop = aiStopFromWire(base::json_fields::optionalString(object, "stop_reason"));
  const auto usage = object.find("usage");
  // A usage that is not an object is ignored. The decoded counts are dropped, so the call matters
  // only because it throws on mistyped counts.
  if (usage != object.end() && usage->is_object()) AiUsage::fromJson(*usage);
  return response;
}

}  // namespace services
