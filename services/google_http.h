#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include <qcoro/qcorotask.h>

#include "base/errors.h"
#include "services/http_exchange.h"

// One HTTP exchange with Google's sign-in and Drive services, on Qt Network.
namespace services {

using GoogleHttpRequest = HttpExchangeRequest;

struct GoogleHttpResponse {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;  // UTF-8, ill-formed sequences replaced

  // The value of header `name` (lower case), or none.
  const std::string* header(const std::string& name) const;
};

// Performs one exchange: the program's is sendGoogleRequest; tests may replace it.
using GoogleSend = std::function<QCoro::Task<GoogleHttpResponse>(GoogleHttpRequest)>;

// The exchange itself failed: no connection, TLS, a broken reply, or no data moving in
// either direction for the inactivity time-out. Text: "ClientException: <reason>, uri=<url>".
class GoogleClientException : public base::Failure {
 public:
  GoogleClientException(const std::string& reason, const std::string& url);
};

// How long an exchange may go without sending or receiving any data before it is given up.
inline constexpr std::chrono::milliseconds kGoogleInactivityTimeout = std::chrono::minutes(2);

// Sends `request` and gives the complete reply, whatever its status; redirects are
// returned, not followed, so no credential goes where it was not addressed. A file body
// is read while it is sent, so memory does not grow with its size; its byte length is the
// content length. Throws base::FileError when the body file cannot be opened and
// GoogleClientException when no complete reply arrives. Main thread only.
QCoro::Task<GoogleHttpResponse> sendGoogleRequest(
    GoogleHttpRequest request,
    std::chrono::milliseconds inactivityTimeout = kGoogleInactivityTimeout);

// `fields` as an application/x-www-form-urlencoded body, in their order.
std::string formEncode(const HttpHeaders& fields);

}  // namespace services
