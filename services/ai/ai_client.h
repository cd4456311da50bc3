#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <qcoro/qcorotask.h>

#include "services/ai/ai_messages.h"
#include "services/ai/ai_transport.h"

// The client other parts of the program use to ask the model for a take's title, summary
// and chapters. Failures callers see (each shown as its text):
//   AiException         the provider's error reply, after the transient retries
//   AiRefusedException  the model declined (ask only)
//   AiClientException   the connection failed or stalled (never retried)
//   base::TypeError     a success reply with mistyped members (never retried)
namespace services {

// The system prompt sent with every request.
inline constexpr std::string_view kAiSystemPrompt =
    "You title screen recordings. Reply with ONLY a JSON object: {\"title\": string (max 60 "
    "chars, specific, no quotes-in-quotes), \"summary\": string (2-3 sentences, plain), "
    "\"chapters\": [{\"atSeconds\": number, \"title\": string (max 40 chars)}]}. 3-6 chapters, "
    "first at 0, strictly increasing, within the duration.";

// Waits before retry number `retry` (0 for the first retry).
using AiBackoff = std::function<QCoro::Task<void>(int retry)>;

// 250 ms shifted left by the retry number: 250 ms, 500 ms, 1 s, …
std::chrono::milliseconds aiBackoffDelay(int retry);

// Waits aiBackoffDelay(retry) on a timer of the calling thread's event loop.
QCoro::Task<void> defaultAiBackoff(int retry);

// Immutable and cheap to copy; copies share the transport. Every task keeps its own copy
// of the client, so the caller need not keep the client alive while a call runs.
// Main thread only.
class AiClient {
 public:
  AiClient(std::shared_ptr<const AiTransport> transport, std::string model,
           std::int64_t maxTokens, int maxRetries, AiBackoff backoff);

  // Sends `text` as one user message with the system prompt and gives the reply's text,
  // whatever the stop reason. Throws AiRefusedException when the model refused.
  QCoro::Task<std::string> ask(std::string text) const;

  // `complete` of one user message holding `text`.
  QCoro::Task<AiResponse> prompt(std::string text) const;

  // Sends the messages with the client's model, token limit and the system prompt. A
  // reply of status 429 or 500 and above is retried up to maxRetries times, after
  // backoff(0), backoff(1), …; every other failure passes through at once.
  QCoro::Task<AiResponse> complete(std::vector<AiMessage> messages) const;

 private:
  static QCoro::Task<std::string> askWith(AiClient client, std::string text);
  static QCoro::Task<AiResponse> sendWithRetry(AiClient client, AiRequest request);

  std::shared_ptr<const AiTransport> transport_;
  std::string model_;
  std::int64_t maxTokens_;
  int maxRetries_;
  AiBackoff backoff_;
};

// A client for the user's own key: none when the key is empty after trimming; otherwise
// the provider's transport over httpAiSend with the trimmed key, aiApiBaseUrl() and
// kAnthropicApiVersion, the model "claude-opus-4-8", 4096 tokens, 2 retries and
// defaultAiBackoff. The key is never logged.
std::optional<AiClient> aiClientOrNull(std::string_view key);

}  // namespace services
