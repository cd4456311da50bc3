#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"

// The records of the Messages API and their JSON wire forms. Pure values, no I/O.
namespace services {

// The role of a message; the program only ever speaks as the user.
enum class AiRole { user };

// "user"
std::string_view aiRoleWireName(AiRole role);

struct AiMessage {
  AiRole role = AiRole::user;
  std::string content;

  // {"role": …, "content": …}, in that order.
  base::Json toJson() const;
};

struct AiRequest {
  std::string model;
  std::int64_t maxTokens = 0;
  std::vector<AiMessage> messages;
  std::string system;

  // Exactly "model", "max_tokens", "messages", "system", in that order.
  base::Json toJson() const;
};

// Why the model stopped; `unknown` for any reason this program does not know.
enum class AiStop { endTurn, maxTokens, toolUse, stopSequence, pauseTurn, refusal, unknown };

AiStop aiStopFromWire(const std::optional<std::string>& wire);

// Token counts of a reply. Decoded to validate the reply; the program keeps none of them.
struct AiUsage {
  std::int64_t inputTokens = 0;
  std::int64_t outputTokens = 0;
  std::int64_t cacheReadInputTokens = 0;
  std::int64_t cacheCreationInputTokens = 0;

  // Each count must be a number or absent (then 0); a double is truncated.
  // Throws base::TypeError for a count of another type.
  static AiUsage fromJson(const base::Json& object);
};

struct AiResponse {
  std::string text;  // every text block of the reply, joined with nothing between
  AiStop stop = AiStop::unknown;
  std::optional<std::string> refusalCategory;  // "stop_details"."category"

  // Decodes the object of a successful reply. Throws base::TypeError when "model" or
  // "stop_reason" is present but not a string, or a "usage" count is not a number.
  static AiResponse fromJson(const base::Json& object);
};

// One HTTP exchange as the transport sees it. Header names keep their order.
struct AiHttpRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // UTF-8
};

struct AiHttpResponse {
  int status = 0;
  std::string body;  // UTF-8
};

}  // namespace services
