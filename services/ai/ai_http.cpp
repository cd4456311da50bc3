/*
 * Performs the POST under the AI client over the shared HTTP exchange. A failed exchange becomes
 * AiClientException; otherwise the status is returned with the body decoded to UTF-8 by the
 * charset the reply declares.
 */
#include "services/ai/ai_http.h"

#include <optional>
#include <string_view>

#include <QByteArray>
#include <QList>
#include <QString>

#include "base/strings.h"
#include "services/http_exchange.h"

namespace services {

namespace {

// The body as text by the Content-Type's charset. Without one, JSON is UTF-8 and
// anything else Latin-1, the HTTP default. Ill-formed UTF-8 becomes U+FFFD.
std::string decodeBody(const QByteArray& bytes, const QByteArray& contentType) {
  const QList<QByteArray> parts = contentType.split(';');
  // The media type is the part before the first ';', trimmed and lower-cased. Later parts are
  // parameters, and when several of them name a charset the last one wins.
  const QByteArray mediaType = parts.value(0).trimmed().toLower();
  std::optional<QByteArray> charset;
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QByteArray parameter = parts[i].trimmed();
    if (parameter.toLower().startsWith("charset=")) {
      // Eight is the length of "charset=". The value is lower-cased and one pair of surrounding
      // quotes is dropped, so charset="UTF-8" becomes utf-8.
      QByteArray value = parameter.mid(8).trimmed().toLower();
      if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
        value = value.mid(1, value.size() - 2);
      }
      charset = value;
    }
  }
  // Any declared charset other than utf-8 or utf8, such as utf-16, falls to Latin-1. With no
  // charset declared, only application/json is read as UTF-8.
  const bool utf8 = charset ? (*charset == "utf-8" || *charset == "utf8")
                            : mediaType == "application/json";
  if (utf8) return base::sanitizeUtf8(std::string_view(bytes.constData(), bytes.size()));
  return QString::fromLatin1(bytes).toStdString();
}

}  // namespace

AiClientException::AiClientException(const std::string& reason, const std::string& url)
    : base::Failure("ClientException: " + reason + ", uri=" + url) {}

QCoro::Task<AiHttpResponse> httpAiSend(AiHttpRequest request,
                                       std::chrono::milliseconds inactivityTimeout) {
  // Kept before request.url is moved, so the failure text can still name it.
  const std::string url = request.url;
  HttpExchangeRequest exchange{.method = "POST",
                               .url = std::move(request.url),
                               .headers = std::move(request.headers),
                               .body = std::move(request.body)};
  const HttpStallLimit stall{.after = inactivityTimeout, .reason = "No data received for"};
  auto outcome = co_await exchangeHttp(std::move(exchange), stall);
  if (const auto* failure = std::get_if<HttpExchangeFailure>(&outcome)) {
    throw AiClientException(failure->reason, url);
  }
  const auto& reply = std::get<HttpExchangeReply>(outcome);
  const auto contentType = reply.headers.find("content-type");
  // A reply without a content-type header gets an empty type, which decodeBody reads as Latin-1.
  AiHttpResponse response{
      .status = reply.status,
      .body = decodeBody(QByteArray::fromStdString(reply.body),
                         contentType == reply.headers.end()
                             ? QByteArray()
                             : QByteArray::fromStdString(contentType->second)),
  };
  co_return response;
}

}  // namespace services
