#pragma once

#include <chrono>
#include <string>

#include <qcoro/qcorotask.h>

#include "base/errors.h"
#include "services/ai/ai_messages.h"

// The HTTP exchange under the Messages API client, on Qt Network. Main thread only.
namespace services {

// The exchange itself failed: no connection, TLS, a broken reply, or no data for the
// inactivity time-out. Text: "ClientException: <reason>, uri=<url>".
class AiClientException : public base::Failure {
 public:
  AiClientException(const std::string& reason, const std::string& url);
};

// How long a request may go without receiving any data before it is abandoned. Replies
// are not streamed, so this covers the whole time the model takes to write its answer.
inline constexpr std::chrono::milliseconds kAiInactivityTimeout = std::chrono::minutes(5);

// POSTs `request.body` to `request.url` with `request.headers` and gives the status and
// the body as UTF-8 text (decoded by the reply's charset: UTF-8 for JSON without one,
// Latin-1 for other types without one). Any reply that carries an HTTP status is a
// response, whatever the status; redirects are returned, not followed.
// Throws AiClientException when no complete reply arrives.
QCoro::Task<AiHttpResponse> httpAiSend(AiHttpRequest request,
                                       std::chrono::milliseconds inactivityTimeout =
                                           kAiInactivityTimeout);

}  // namespace services
