#include "services/ai/ai_http.h"

#include <memory>
#include <optional>
#include <string_view>

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <qcoro/qcoronetworkreply.h>

#include "base/strings.h"

namespace services {

namespace {

// Qt delivers the finished signal from inside the reply and its manager; they may only be
// deleted once that signal has returned.
struct DeleteLater {
  void operator()(QObject* object) const { object->deleteLater(); }
};

// Failures below HTTP: nothing, or only part, of a reply arrived. Qt also flags 4xx and
// 5xx statuses as errors; those are complete replies and stay responses.
bool isTransportFailure(QNetworkReply::NetworkError error) {
  return (error >= QNetworkReply::ConnectionRefusedError &&
          error <= QNetworkReply::UnknownProxyError) ||
         error == QNetworkReply::ProtocolFailure;
}

std::string formatDuration(std::chrono::milliseconds duration) {
  if (duration.count() % 1000 == 0) return std::to_string(duration.count() / 1000) + " s";
  return std::to_string(duration.count()) + " ms";
}

// The body as text by the Content-Type's charset. Without one, JSON is UTF-8 and
// anything else Latin-1, the HTTP default. Ill-formed UTF-8 becomes U+FFFD.
std::string decodeBody(const QByteArray& bytes, const QByteArray& contentType) {
  const QList<QByteArray> parts = contentType.split(';');
  const QByteArray mediaType = parts.value(0).trimmed().toLower();
  std::optional<QByteArray> charset;
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QByteArray parameter = parts[i].trimmed();
    if (parameter.toLower().startsWith("charset=")) {
      QByteArray value = parameter.mid(8).trimmed().toLower();
      if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
        value = value.mid(1, value.size() - 2);
      }
      charset = value;
    }
  }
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
  // One manager per exchange: nothing is shared between calls.
  const std::unique_ptr<QNetworkAccessManager, DeleteLater> manager(new QNetworkAccessManager);
  QNetworkRequest networkRequest(QUrl(QString::fromStdString(request.url)));
  for (const auto& [name, value] : request.headers) {
    networkRequest.setRawHeader(QByteArray::fromStdString(name),
                                QByteArray::fromStdString(value));
  }
  // A redirect would resend the key to wherever it points; it is reported instead.
  networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                              QNetworkRequest::ManualRedirectPolicy);
  networkRequest.setTransferTimeout(static_cast<int>(inactivityTimeout.count()));

  // The reply is a child of the manager and goes with it.
  QNetworkReply* reply =
      manager->post(networkRequest, QByteArray::fromStdString(request.body));
  co_await reply;

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const QNetworkReply::NetworkError error = reply->error();
  // Nothing aborts the reply but its transfer timer, so a cancel is the time-out.
  if (error == QNetworkReply::OperationCanceledError) {
    throw AiClientException("No data received for " + formatDuration(inactivityTimeout),
                            request.url);
  }
  if (isTransportFailure(error) || !status.isValid()) {
    throw AiClientException(reply->errorString().toStdString(), request.url);
  }
  co_return AiHttpResponse{
      .status = status.toInt(),
      .body = decodeBody(reply->readAll(), reply->rawHeader("Content-Type")),
  };
}

}  // namespace services
