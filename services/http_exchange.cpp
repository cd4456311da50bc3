#include "services/http_exchange.h"

#include <memory>

#include <QByteArray>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <qcoro/qcoronetworkreply.h>

#include "base/errors.h"

namespace services {

namespace {

// Qt delivers the finished signal from inside the reply and its manager; they may only be
// deleted once that signal has returned.
struct DeleteLater {
  void operator()(QObject* object) const { object->deleteLater(); }
};

// Failures below HTTP: nothing, or only part, of a reply arrived. Qt also flags 4xx and
// 5xx statuses as errors; those are complete replies.
bool isTransportFailure(QNetworkReply::NetworkError error) {
  return (error >= QNetworkReply::ConnectionRefusedError &&
          error <= QNetworkReply::UnknownProxyError) ||
         error == QNetworkReply::ProtocolFailure;
}

std::string formatDuration(std::chrono::milliseconds duration) {
  if (duration.count() % 1000 == 0) return std::to_string(duration.count() / 1000) + " s";
  return std::to_string(duration.count()) + " ms";
}

QByteArray bytesOf(const std::string& text) { return QByteArray::fromStdString(text); }

// Opens the body file for streaming; it belongs to `owner`.
QFile* openBodyFile(const std::filesystem::path& path, QObject* owner) {
  auto* file = new QFile(QString::fromStdString(path.string()), owner);
  if (!file->open(QIODevice::ReadOnly)) {
    const std::string reason = file->errorString().toStdString();
    throw base::FileError("Cannot open file", path.string(), reason);
  }
  return file;
}

}  // namespace

QCoro::Task<std::variant<HttpExchangeReply, HttpExchangeFailure>> exchangeHttp(
    HttpExchangeRequest request, HttpStallLimit stall) {
  // One manager per exchange: nothing is shared between calls.
  const std::unique_ptr<QNetworkAccessManager, DeleteLater> manager(new QNetworkAccessManager);
  QNetworkRequest networkRequest(QUrl(QString::fromStdString(request.url)));
  for (const auto& [name, value] : request.headers) {
    networkRequest.setRawHeader(bytesOf(name), bytesOf(value));
  }
  // A redirect would resend the credentials to wherever it points; it is reported instead.
  networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                              QNetworkRequest::ManualRedirectPolicy);

  QNetworkReply* reply = nullptr;  // a child of the manager, which goes with it
  const QByteArray method = bytesOf(request.method);
  if (const auto* path = std::get_if<std::filesystem::path>(&request.body)) {
    QFile* file = openBodyFile(*path, manager.get());
    networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
    reply = manager->sendCustomRequest(networkRequest, method, file);
  } else if (const auto* bytes = std::get_if<std::string>(&request.body)) {
    reply = manager->sendCustomRequest(networkRequest, method, bytesOf(*bytes));
  } else {
    reply = manager->sendCustomRequest(networkRequest, method, QByteArray());
  }

  // Any movement in either direction restarts the wait, so a long transfer that keeps
  // moving is never cut off, while a stalled one is.
  QTimer inactivity;
  inactivity.setSingleShot(true);
  inactivity.setInterval(stall.after);
  bool timedOut = false;
  QObject::connect(&inactivity, &QTimer::timeout, reply, [reply, &timedOut] {
    timedOut = true;
    reply->abort();
  });
  const auto restart = [&inactivity] { inactivity.start(); };
  QObject::connect(reply, &QNetworkReply::uploadProgress, &inactivity, restart);
  QObject::connect(reply, &QNetworkReply::downloadProgress, &inactivity, restart);
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &inactivity, restart);
  inactivity.start();
  co_await reply;
  inactivity.stop();

  using Outcome = std::variant<HttpExchangeReply, HttpExchangeFailure>;
  if (timedOut) {
    Outcome stalled = HttpExchangeFailure{stall.reason + " " + formatDuration(stall.after)};
    co_return stalled;
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (isTransportFailure(reply->error()) || !status.isValid()) {
    Outcome failed = HttpExchangeFailure{reply->errorString().toStdString()};
    co_return failed;
  }
  HttpExchangeReply complete{.status = status.toInt()};
  for (const auto& [name, value] : reply->rawHeaderPairs()) {
    std::string& joined = complete.headers[name.toLower().toStdString()];
    if (!joined.empty()) joined += ", ";
    joined += value.toStdString();
  }
  complete.body = reply->readAll().toStdString();
  Outcome outcome = std::move(complete);
  co_return outcome;
}

}  // namespace services
