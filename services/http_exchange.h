#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <qcoro/qcorotask.h>

// One HTTP exchange on Qt Network, shared by the clients of the remote services. Main
// thread only.
namespace services {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpExchangeRequest {
  std::string method;  // "POST", "PUT", ...
  std::string url;
  HttpHeaders headers;  // sent in this order
  // No body, the body's bytes, or a file streamed from disk as the body.
  std::variant<std::monostate, std::string, std::filesystem::path> body;
};

// When an exchange that stops moving is given up, and how the client words that.
struct HttpStallLimit {
  std::chrono::milliseconds after;
  std::string reason;  // followed by the duration, e.g. "No data moved for" -> "... for 2 s"
};

struct HttpExchangeReply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case, repeats joined by ", "
  std::string body;                            // the bytes as they arrived
};

// No complete reply arrived: the connection, TLS, a broken reply, or a stall.
struct HttpExchangeFailure {
  std::string reason;
};

// Sends `request` and gives the complete reply, whatever its status; redirects are
// returned, not followed, so no credential goes where it was not addressed. A file body
// is read while it is sent and its byte length is the content length. Any movement in
// either direction restarts the stall limit. Throws base::FileError when the body file
// cannot be opened.
QCoro::Task<std::variant<HttpExchangeReply, HttpExchangeFailure>> exchangeHttp(
    HttpExchangeRequest request, HttpStallLimit stall);

}  // namespace services
