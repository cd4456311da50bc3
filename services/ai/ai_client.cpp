/*
 * Builds the client for the Messages API. Each public call ends in a static coroutine that takes
 * the client by value and sends one request through the shared transport, retrying transient
 * failures after a backoff. ask checks prompt's reply for a refusal, and prompt is complete with
 * one user message. complete fills in the model, the token limit and the system prompt.
 * aiClientOrNull connects a real HTTP transport to the user's trimmed key.
 */
#include "services/ai/ai_client.h"

#include <qcoro/qcorotimer.h>

#include "base/strings.h"
#include "services/ai/ai_errors.h"
#include "services/ai/ai_http.h"

namespace services {

namespace {

constexpr const char* kModel = "claude-opus-4-8";
constexpr std::int64_t kMaxTokens = 4096;
constexpr int kMaxRetries = 2;

// Rate limits and the provider's own failures pass; anything else would fail again.
bool isTransient(const AiException& failure) {
  return failure.status() == 429 || failure.status() >= 500;
}

}  // namespace

// Example: retry 0 waits 250 ms, retry 1 shifts once to 500 ms, and retry 2 shifts to 1000 ms.
std::chrono::milliseconds aiBackoffDelay(int retry) {
  return std::chrono::milliseconds(250LL << retry);
}

QCoro::Task<void> defaultAiBackoff(int retry) {
  co_await QCoro::sleepFor(aiBackoffDelay(retry));
}

AiClient::AiClient(std::shared_ptr<const AiTransport> transport, std::string model,
                   std::int64_t maxTokens, int maxRetries, AiBackoff backoff)
    : transport_(std::move(transport)),
      model_(std::move(model)),
      maxTokens_(maxTokens),
      maxRetries_(maxRetries),
      backoff_(std::move(backoff)) {}

QCoro::Task<std::string> AiClient::ask(std::string text) const {
  // Delegates to a static coroutine that takes a copy of *this, because a member coroutine would
  // keep only the this pointer across its suspensions.
  return askWith(*this, std::move(text));
}

QCoro::Task<AiResponse> AiClient::prompt(std::string text) const {
  return complete({AiMessage{.role = AiRole::user, .content = std::move(text)}});
}

QCoro::Task<AiResponse> AiClient::complete(std::vector<AiMessage> messages) const {
  return sendWithRetry(*this, AiRequest{
                                  .model = model_,
                                  .maxTokens = maxTokens_,
                                  .messages = std::move(messages),
                                  .system = std::string(kAiSystemPrompt),
                              });
}

QCoro::Task<std::string> AiClient::askWith(AiClient client, std::string text) {
  AiResponse response = co_await client.prompt(std::move(text));
  if (response.stop == AiStop::refusal) throw AiRefusedException(response.refusalCategory);
  co_return std::move(response.text);
}

QCoro::Task<AiResponse> AiClient::sendWithRetry(AiClient client, AiRequest request) {
  // retry counts the attempts that have already failed. With maxRetries 2, a run of 503 replies
  // makes three sends, waits backoff(0) and then backoff(1) between them, and rethrows the third
  // failure.
  for (int retry = 0;; ++retry) {
    try {
      co_return co_await client.transport_->send(request);
    } catch (const AiException& failure) {
      if (!isTransient(failure) || retry >= client.maxRetries_) throw;
    }
    // Waiting is not allowed inside the handler, hence after it.
    co_await client.backoff_(retry);
  }
}

std::optional<AiClient> aiClientOrNull(std::string_view key) {
  std::string trimmed = base::trim(key);
  if (trimmed.empty()) return std::nullopt;
  // The lambda supplies httpAiSend's default time-out, since a default argument is not part of the
  // function type that AiSend holds.
  auto transport = std::make_shared<AnthropicMessagesTransport>(
      [](AiHttpRequest request) { return httpAiSend(std::move(request)); }, std::move(trimmed),
      aiApiBaseUrl(), kAnthropicApiVersion);
  return AiClient(std::move(transport), kModel, kMaxTokens, kMaxRetries, defaultAiBackoff);
}

}  // namespace services
