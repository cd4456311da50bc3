#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "services/ai/ai_errors.h"
#include "services/ai/ai_transport.h"
#include "services/ai_test_support.h"

namespace services {
namespace {

using testing_support::failureOf;
using testing_support::failureText;
using testing_support::isFailureOf;
using testing_support::runTask;

// A transport whose exchange is answered by the test and remembered.
struct ScriptedExchange {
  std::vector<AiHttpRequest> sent;
  AiHttpResponse reply{200, R"({"content":[]})"};

  AnthropicMessagesTransport transport(std::string key = "sk-test") {
    return AnthropicMessagesTransport(
        [this](AiHttpRequest request) -> QCoro::Task<AiHttpResponse> {
          sent.push_back(std::move(request));
          co_return reply;
        },
        std::move(key), "https://api.example.test");
  }
};

AiRequest oneMessage(std::string content) {
  return AiRequest{.model = "claude-opus-4-8",
                   .maxTokens = 4096,
                   .messages = {AiMessage{.role = AiRole::user, .content = std::move(content)}},
                   .system = "Be brief."};
}

TEST(AnthropicMessagesTransport, PostsCompactJsonWithTheKeyAndVersionHeaders) {
  ScriptedExchange exchange;
  AiRequest request = oneMessage("say \"hi\"\n\t\x01 a/b \\ é 🎬");
  request.messages.push_back(AiMessage{.role = AiRole::user, .content = "second"});
  runTask(exchange.transport("sk-ant-secret").send(request));

  ASSERT_EQ(exchange.sent.size(), 1u);
  const AiHttpRequest& sent = exchange.sent[0];
  EXPECT_EQ(sent.url, "https://api.example.test/v1/messages");
  const std::vector<std::pair<std::string, std::string>> headers = {
      {"content-type", "application/json"},
      {"x-api-key", "sk-ant-secret"},
      {"anthropic-version", "2023-06-01"},
  };
  EXPECT_EQ(sent.headers, headers);
  EXPECT_EQ(sent.body,
            R"({"model":"claude-opus-4-8","max_tokens":4096,"messages":[)"
            R"({"role":"user","content":"say \"hi\"\n\t\u0001 a/b \\ é 🎬"},)"
            R"({"role":"user","content":"second"}],"system":"Be brief."})");
}

TEST(AnthropicMessagesTransport, FailedRepliesBecomeAiExceptions) {
  struct Case {
    int status;
    std::string body;
    std::string text;
  };
  const std::string page = "<!DOCTYPE html><html><body>Service Unavailable</body></html>";
  const Case cases[] = {
      {529, R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})",
       "AiException(529 overloaded_error): Overloaded"},
      {400, R"({"error":{"message":"max_tokens: too large"}})",
       "AiException(400 api_error): max_tokens: too large"},
      {401, R"({"error":{"type":"authentication_error"}})",
       R"(AiException(401 authentication_error): {"error":{"type":"authentication_error"}})"},
      {403, R"({"error":{"type":7,"message":"m"}})",
       R"(AiException(403 api_error): {"error":{"type":7,"message":"m"}})"},
      {404, R"({"error":{"type":"not_found_error","message":[]}})",
       R"(AiException(404 not_found_error): {"error":{"type":"not_found_error","message":[]}})"},
      {500, R"({"error":"boom"})", R"(AiException(500 api_error): {"error":"boom"})"},
      {502, page, "AiException(502 api_error): " + page},
      {302, "", "AiException(302 api_error): "},
      {200, page, "AiException(200 invalid_response): body was not JSON: " + page},
      {200, "[1,2]", "AiException(200 invalid_response): body was not JSON: [1,2]"},
      {200, "", "AiException(200 invalid_response): body was not JSON: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScriptedExchange exchange;
    exchange.reply = {c.status, c.body};
    const std::exception_ptr failure = failureOf(exchange.transport().send(oneMessage("x")));
    EXPECT_TRUE(isFailureOf<AiException>(failure));
    EXPECT_EQ(failureText(failure), c.text);
  }
}

TEST(AnthropicMessagesTransport, ErrorRecordKeepsStatusTypeAndMessage) {
  const AiException error = AiException::fromResponse(
      {429, R"({"error":{"type":"rate_limit_error","message":"Slow down"}})"});
  EXPECT_EQ(error.status(), 429);
  EXPECT_EQ(error.type(), "rate_limit_error");
  EXPECT_EQ(error.message(), "Slow down");
}

}  // namespace
}  // namespace services
