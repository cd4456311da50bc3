#include <chrono>
#include <string>

#include <gtest/gtest.h>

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

AiHttpRequest postTo(const std::string& baseUrl, std::string body = "{}") {
  return AiHttpRequest{.url = baseUrl + "/v1/messages",
                       .headers = {{"content-type", "application/json"},
                                   {"x-api-key", "sk-test"},
                                   {"anthropic-version", "2023-06-01"}},
                       .body = std::move(body)};
}

TEST(HttpAiSend, PostsTheBodyWithTheHeaders) {
  MockHttpServer server;
  server.enqueue({.status = 200, .body = "{}"});
  runTask(httpAiSend(postTo(server.baseUrl(), R"({"content":"é \"q\""})")));

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/v1/messages");
  EXPECT_EQ(requests[0].body, R"({"content":"é \"q\""})");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  EXPECT_EQ(requests[0].header("x-api-key"), "sk-test");
  EXPECT_EQ(requests[0].header("anthropic-version"), "2023-06-01");
}

// Qt flags 4xx and 5xx as errors and would follow redirects; each is still the reply.
TEST(HttpAiSend, EveryStatusIsAResponseAndBodiesAreDecodedByCharset) {
  struct Case {
    MockResponse reply;
    std::string body;  // as UTF-8
  };
  const Case cases[] = {
      {{.status = 200, .body = "{\"t\":\"caf\xc3\xa9\"}"}, "{\"t\":\"caf\xc3\xa9\"}"},
      {{.status = 400, .body = "{\"error\":{}}"}, "{\"error\":{}}"},
      {{.status = 401, .body = "no key"}, "no key"},
      {{.status = 404, .body = "missing", .contentType = "text/plain"}, "missing"},
      {{.status = 429, .body = "slow"}, "slow"},
      {{.status = 500, .body = ""}, ""},
      {{.status = 503, .body = "down"}, "down"},
      {{.status = 529, .body = "overloaded"}, "overloaded"},
      {{.status = 302,
        .body = "moved",
        .contentType = "text/plain",
        .headers = {{"Location", "/elsewhere"}}},
       "moved"},
      {{.status = 502, .body = "caf\xe9", .contentType = "text/html"}, "caf\xc3\xa9"},
      {{.status = 200, .body = "caf\xc3\xa9", .contentType = "text/plain; charset=UTF-8"},
       "caf\xc3\xa9"},
      {{.status = 200, .body = "caf\xe9", .contentType = "application/json; charset=iso-8859-1"},
       "caf\xc3\xa9"},
      {{.status = 200, .body = "bad \xff byte"}, "bad \xef\xbf\xbd byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.reply.status) + " " + c.reply.contentType);
    MockHttpServer server;
    server.enqueue(c.reply);
    const AiHttpResponse response = runTask(httpAiSend(postTo(server.baseUrl())));
    EXPECT_EQ(response.status, c.reply.status);
    EXPECT_EQ(response.body, c.body);
    EXPECT_EQ(server.requests().size(), 1u);
  }
}

TEST(HttpAiSend, RefusedConnectionIsAClientException) {
  std::string closedUrl;
  {
    MockHttpServer server;
    closedUrl = server.baseUrl();
  }
  const std::exception_ptr failure = failureOf(httpAiSend(postTo(closedUrl)));
  EXPECT_TRUE(isFailureOf<AiClientException>(failure));
  EXPECT_EQ(failureText(failure),
            "ClientException: Connection refused, uri=" + closedUrl + "/v1/messages");
}

TEST(HttpAiSend, StalledReplyTimesOutWithAClientException) {
  MockHttpServer server;
  server.enqueue({.status = 200, .body = "{}", .stall = std::chrono::seconds(30)});
  const std::exception_ptr failure =
      failureOf(httpAiSend(postTo(server.baseUrl()), std::chrono::milliseconds(300)));
  EXPECT_TRUE(isFailureOf<AiClientException>(failure));
  EXPECT_EQ(failureText(failure), "ClientException: No data received for 300 ms, uri=" +
                                      server.baseUrl() + "/v1/messages");
}

}  // namespace
}  // namespace services
