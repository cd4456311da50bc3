#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/ai/ai_client.h"
#include "services/ai/ai_errors.h"
#include "services/ai/ai_http.h"
#include "services/ai_test_support.h"
#include "services/mock_http_server.h"

namespace services {
namespace {

using testing_support::failureOf;
using testing_support::failureText;
using testing_support::isFailureOf;
using testing_support::MockHttpServer;
using testing_support::MockResponse;
using testing_support::runTask;

MockResponse reply(int status, std::string body) {
  return MockResponse{.status = status, .body = std::move(body)};
}

MockResponse textReply(const std::string& text, const std::string& stopReason = "end_turn") {
  return reply(200, R"({"id":"msg_1","type":"message","role":"assistant","model":"claude-opus-4-8",)"
                    R"("content":[{"type":"text","text":")" +
                        text + R"("}],"stop_reason":")" + stopReason +
                        R"(","usage":{"input_tokens":10,"output_tokens":3}})");
}

const std::string kOverloaded =
    R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})";

// Points the client factory at a mock server for one test.
class ScopedBaseUrl {
 public:
  explicit ScopedBaseUrl(const std::string& url) {
    ::setenv("BREVANTA_AI_BASE_URL", url.c_str(), 1);
  }
  ~ScopedBaseUrl() { ::unsetenv("BREVANTA_AI_BASE_URL"); }
};

// A client on the real HTTP transport whose retry waits are recorded instead of slept,
// and whose exchanges are counted even when they never reach a server.
struct RecordingClient {
  std::vector<int> waits;
  int exchanges = 0;

  AiClient over(const std::string& baseUrl) {
    auto transport = std::make_shared<AnthropicMessagesTransport>(
        [this](AiHttpRequest request) {
          ++exchanges;
          return httpAiSend(std::move(request));
        },
        "sk-test", baseUrl);
    return AiClient(std::move(transport), "claude-opus-4-8", 4096, 2,
                    [this](int retry) -> QCoro::Task<void> {
                      waits.push_back(retry);
                      co_return;
                    });
  }
};

TEST(AiClientOrNull, BlankKeysGiveNoClient) {
  for (const char* key : {"", "   ", "\t\n\r ", "\xc2\xa0\xe3\x80\x80"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(aiClientOrNull(key).has_value());
  }
}

TEST(AiClientOrNull, AsksTheProviderWithTheTrimmedKeyAndTheFixedRequest) {
  MockHttpServer server;
  const ScopedBaseUrl baseUrl(server.baseUrl() + "/");
  server.enqueue(textReply("A title"));

  const std::optional<AiClient> client = aiClientOrNull("  sk-ant-api03-key \n");
  ASSERT_TRUE(client.has_value());
  EXPECT_EQ(runTask(client->ask("Duration: 12.5s\n[0.3s] \"Hello\" / ok")), "A title");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/v1/messages");
  EXPECT_EQ(requests[0].header("x-api-key"), "sk-ant-api03-key");
  EXPECT_EQ(requests[0].header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  EXPECT_EQ(requests[0].body,
            R"({"model":"claude-opus-4-8","max_tokens":4096,"messages":[{"role":"user",)"
            R"("content":"Duration: 12.5s\n[0.3s] \"Hello\" / ok"}],"system":"You title screen )"
            R"(recordings. Reply with ONLY a JSON object: {\"title\": string (max 60 chars, )"
            R"(specific, no quotes-in-quotes), \"summary\": string (2-3 sentences, plain), )"
            R"(\"chapters\": [{\"atSeconds\": number, \"title\": string (max 40 chars)}]}. 3-6 )"
            R"(chapters, first at 0, strictly increasing, within the duration."})");
}

TEST(AiClientOrNull, RetriesTwiceWithItsOwnWaits) {
  MockHttpServer server;
  const ScopedBaseUrl baseUrl(server.baseUrl());
  for (int i = 0; i < 3; ++i) server.enqueue(reply(503, kOverloaded));

  const std::exception_ptr failure = failureOf(aiClientOrNull("sk-test")->ask("x"));
  EXPECT_EQ(failureText(failure), "AiException(503 overloaded_error): Overloaded");
  EXPECT_EQ(server.requests().size(), 3u);
}

TEST(AiClientRetry, OnlyRateLimitsAndServerFailuresAreRetried) {
  struct Case {
    const char* name;
    std::vector<MockResponse> replies;
    int exchanges;
    std::vector<int> waits;
    std::string outcome;  // the answer, or the failure's text
  };
  const Case cases[] = {
      {"three overloads", {reply(503, kOverloaded), reply(503, kOverloaded), reply(503, kOverloaded)},
       3, {0, 1}, "AiException(503 overloaded_error): Overloaded"},
      {"rate limit then success", {reply(429, "{}"), textReply("fine")}, 2, {0}, "fine"},
      {"two server failures then success", {reply(500, ""), reply(529, kOverloaded), textReply("ok")},
       3, {0, 1}, "ok"},
      {"bad request",
       {reply(400, R"({"error":{"type":"invalid_request_error","message":"bad"}})")}, 1, {},
       "AiException(400 invalid_request_error): bad"},
      {"redirect", {MockResponse{.status = 307, .headers = {{"Location", "/v2"}}}}, 1, {},
       "AiException(307 api_error): "},
      {"success that is not JSON", {reply(200, "<html>hi</html>")}, 1, {},
       "AiException(200 invalid_response): body was not JSON: <html>hi</html>"},
      {"mistyped model",
       {reply(200, R"({"model":4,"content":[],"stop_reason":"end_turn"})"), textReply("unused")}, 1,
       {}, "type 'int' is not a subtype of type 'String?' in type cast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MockHttpServer server;
    for (const MockResponse& r : c.replies) server.enqueue(r);
    RecordingClient recording;
    std::string outcome;
    const std::exception_ptr failure = failureOf([&]() -> QCoro::Task<void> {
      outcome = co_await recording.over(server.baseUrl()).ask("x");
    }());
    if (failure) outcome = failureText(failure);
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(server.requests().size(), static_cast<std::size_t>(c.exchanges));
    EXPECT_EQ(recording.waits, c.waits);
  }
}

TEST(AiClientRetry, DefaultWaitsDoubleFrom250Milliseconds) {
  EXPECT_EQ(aiBackoffDelay(0), std::chrono::milliseconds(250));
  EXPECT_EQ(aiBackoffDelay(1), std::chrono::milliseconds(500));
  EXPECT_EQ(aiBackoffDelay(2), std::chrono::milliseconds(1000));
}

TEST(AiClientRetry, RefusedConnectionIsTriedOnce) {
  std::string closedUrl;
  {
    MockHttpServer server;
    closedUrl = server.baseUrl();
  }
  RecordingClient recording;
  const std::exception_ptr failure = failureOf(recording.over(closedUrl).ask("x"));
  EXPECT_TRUE(isFailureOf<AiClientException>(failure));
  EXPECT_EQ(recording.exchanges, 1);
  EXPECT_TRUE(recording.waits.empty());
}

TEST(AiClientAsk, RefusalsThrowAndOtherStopsGiveTheText) {
  struct Case {
    std::string body;
    std::string outcome;
  };
  const Case cases[] = {
      {R"({"content":[{"type":"text","text":"I can't"}],"stop_reason":"refusal",)"
       R"("stop_details":{"type":"refusal","category":"cyber"}})",
       "AiRefusedException(cyber)"},
      {R"({"content":[],"stop_reason":"refusal"})", "AiRefusedException(unspecified)"},
      {R"({"content":[{"type":"text","text":"{\"title\": \"Cut o"}],"stop_reason":"max_tokens"})",
       R"({"title": "Cut o)"},
      {R"({"content":[{"type":"text","text":"new"}],"stop_reason":"brand_new_reason"})", "new"},
      {R"({"content":[],"stop_reason":"end_turn"})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    MockHttpServer server;
    server.enqueue(reply(200, c.body));
    RecordingClient recording;
    std::string outcome;
    const std::exception_ptr failure = failureOf([&]() -> QCoro::Task<void> {
      outcome = co_await recording.over(server.baseUrl()).ask("x");
    }());
    if (failure) {
      EXPECT_TRUE(isFailureOf<AiRefusedException>(failure));
      outcome = failureText(failure);
    }
    EXPECT_EQ(outcome, c.outcome);
  }
}

}  // namespace
}  // namespace services
