/*
 * Wraps exchangeHttp for Google requests. A stall limit turns inactivity into a failure. A failed
 * exchange becomes a GoogleClientException naming the URL. A reply becomes a GoogleHttpResponse
 * with its body made well-formed UTF-8. formEncode builds the form bodies that the token requests
 * send.
 */
#include "services/google_http.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "base/strings.h"

namespace services {

const std::string* GoogleHttpResponse::header(const std::string& name) const {
  const auto found = headers.find(name);
  // The lookup is exact, so a caller must pass the lower-case name under which headers are stored.
  return found == headers.end() ? nullptr : &found->second;
}

GoogleClientException::GoogleClientException(const std::string& reason, const std::string& url)
    : base::Failure("ClientException: " + reason + ", uri=" + url) {}

std::string formEncode(const HttpHeaders& fields) {
  QByteArray form;
  for (const auto& [name, value] : fields) {
    // The separator goes before every pair but the first. One field gives "a=b", and no fields
    // give an empty body.
    if (!form.isEmpty()) form += '&';
    form += QUrl::toPercentEncoding(QString::fromStdString(name));
    form += '=';
    form += QUrl::toPercentEncoding(QString::fromStdString(value));
  }
  return form.toStdString();
}

QCoro::Task<GoogleHttpResponse> sendGoogleRequest(GoogleHttpRequest request,
                                                  std::chrono::milliseconds inactivityTimeout) {
  // The URL is copied before the request is moved into the exchange, so the exception text can
  // still name it.
  const std::string url = request.url;
  const HttpStallLimit stall{.after = inactivityTimeout, .reason = "No data moved for"};
  auto outcome = co_await exchangeHttp(std::move(request), stall);
  if (const auto* failure = std::get_if<HttpExchangeFailure>(&outcome)) {
    throw GoogleClientException(failure->reason, url);
  }
  auto& reply = std::get<HttpExchangeReply>(outcome);
  GoogleHttpResponse response{.status = reply.status,
                              .headers = std::move(reply.headers),
                              .body = base::sanitizeUtf8(reply.body)};
  co_return response;
}

}  // namespace services
