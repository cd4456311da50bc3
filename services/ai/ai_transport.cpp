/*
 * Sends a request as a POST to the messages path under the base URL, with the key and version
 * headers. A non-200 status becomes AiException, and a 200 body is decoded into AiResponse.
 */
#include "services/ai/ai_transport.h"

#include <cstdlib>

#include "base/errors.h"
#include "base/json.h"
#include "services/ai/ai_errors.h"

namespace services {

namespace {

constexpr const char* kDefaultApiBaseUrl = "https://api.anthropic.com";

AiResponse decodeSuccess(const std::string& body) {
  base::Json json;
  // A parse failure becomes null, so that it and any JSON that is not an object, such as an array,
  // throw the same invalid_response error carrying the body.
  try {
    json = base::parseJson(body);
  } catch (const base::Failure&) {
    json = nullptr;
  }
  if (!json.is_object()) throw AiException(200, "invalid_response", "body was not JSON: " + body);
  return AiResponse::fromJson(json);
}

}  // namespace

std::string aiApiBaseUrl() {
  const char* configured = std::getenv("BREVANTA_AI_BASE_URL");
  std::string url = configured != nullptr && *configured != '\0' ? configured : kDefaultApiBaseUrl;
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

AnthropicMessagesTransport::AnthropicMessagesTransport(AiSend send, std::string apiKey,
                                                       std::string baseUrl, std::string version)
    : send_(std::move(send)),
      apiKey_(std::move(apiKey)),
      baseUrl_(std::move(baseUrl)),
      version_(std::move(version)) {}

std::vector<std::pair<std::string, std::string>> AnthropicMessagesTransport::headers() const {
  return {
      {"content-type", "application/json"},
      {"x-api-key", apiKey_},
      {"anthropic-version", version_},
  };
}

QCoro::Task<AiResponse> AnthropicMessagesTransport::send(AiRequest request) const {
  AiHttpRequest httpRequest{
      .url = baseUrl_ + "/v1/messages",
      .headers = headers(),
      .body = base::writeJson(request.toJson(), base::JsonStyle::compact),
  };
  const AiHttpResponse response = co_await send_(std::move(httpRequest));
  // Only 200 counts as success; even a 201 becomes an AiException.
  if (response.status != 200) throw AiException::fromResponse(response);
  co_return decodeSuccess(response.body);
}

}  // namespace services
