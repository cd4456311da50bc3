#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

#include "services/ai/ai_messages.h"

// Sends one request to the model and decodes its reply.
namespace services {

// One HTTP exchange: the request in, the status and body out, or a throw when the
// exchange itself fails. The program's is httpAiSend.
using AiSend = std::function<QCoro::Task<AiHttpResponse>(AiHttpRequest)>;

class AiTransport {
 public:
  virtual ~AiTransport() = default;

  // Main thread only. The transport must outlive the returned task (AiClient shares
  // ownership of its transport for that reason).
  virtual QCoro::Task<AiResponse> send(AiRequest request) const = 0;
};

inline constexpr const char* kAnthropicApiVersion = "2023-06-01";

// The API base URL without a trailing slash: the BREVANTA_AI_BASE_URL environment
// variable when set, else the provider's public origin. Read on every call.
std::string aiApiBaseUrl();

// The Messages API over HTTP: POST <baseUrl>/v1/messages with the key and version headers.
class AnthropicMessagesTransport final : public AiTransport {
 public:
  // `send` performs the exchange; tests replace it, the program passes httpAiSend.
  AnthropicMessagesTransport(AiSend send, std::string apiKey, std::string baseUrl,
                             std::string version = kAnthropicApiVersion);

  // A status other than 200 throws AiException::fromResponse; a 200 whose body is not a
  // JSON object throws AiException(200, "invalid_response", "body was not JSON: <body>");
  // a malformed object throws base::TypeError (AiResponse::fromJson). Failures of the send
  // function pass through unchanged.
  QCoro::Task<AiResponse> send(AiRequest request) const override;

 private:
  std::vector<std::pair<std::string, std::string>> headers() const;

  AiSend send_;
  std::string apiKey_;  // never logged or shown
  std::string baseUrl_;
  std::string version_;
};

}  // namespace services
