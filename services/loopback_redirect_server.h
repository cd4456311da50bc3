#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "base/errors.h"

class QTcpServer;

// The one-shot loopback server that receives the browser's redirect after Google sign-in.
namespace services {

// No request arrived in time. Text: "TimeoutException after <H:MM:SS.ffffff>: No stream
// event", the duration as the original runtime printed it.
class RedirectTimeout : public base::Failure {
 public:
  explicit RedirectTimeout(std::chrono::milliseconds waited);
};

// The pages the browser shows after the redirect.
inline constexpr const char* kSignInConnectedPage =
    "<h2>Connected.</h2><p>Brevanta can now publish to your Drive. You can close this tab.</p>";
inline constexpr const char* kSignInCancelledPage = "<h2>Sign-in was cancelled.</h2>";

// Listens on 127.0.0.1 only, on a port the system picks. Main thread only. Destroying it
// stops listening and drops every open connection.
class LoopbackRedirectServer {
 public:
  // Throws base::Exception when no port can be bound.
  static std::unique_ptr<LoopbackRedirectServer> listen();
  ~LoopbackRedirectServer();

  // "http://127.0.0.1:<port>", without a path.
  std::string redirectUri() const;

  // Waits up to `wait` for the first complete request on any connection, answers it as
  // text/html and stops listening: only that one request is answered. When its query has
  // "code" and its "state" equals `expectedState` exactly, the page is the connected page
  // and the code is given; otherwise the page is the cancelled page and nothing is given.
  // Throws RedirectTimeout when no request arrives in time. Call at most once.
  QCoro::Task<std::optional<std::string>> answerFirstRequest(std::string expectedState,
                                                             std::chrono::milliseconds wait);

 private:
  explicit LoopbackRedirectServer(std::unique_ptr<QTcpServer> server);

  std::unique_ptr<QTcpServer> server_;  // its connections are its children
};

}  // namespace services
