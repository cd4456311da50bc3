#include "services/loopback_redirect_server.h"

#include <cstdio>
#include <map>

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcorosignal.h>

namespace services {

namespace {

// A request head larger than this is no browser redirect; its connection is dropped.
constexpr qsizetype kMaxRequestHead = 16 * 1024;
// How long the answer may take to reach the browser before the server closes anyway.
constexpr std::chrono::seconds kAnswerFlushLimit{5};

// Collects request heads from every connection and reports the first complete one. The
// report is posted, so the waiting coroutine never resumes inside a socket's own signal.
class FirstRequest : public QObject {
  Q_OBJECT

 public:
  void watch(QTcpSocket* socket) {
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
  }

  QPointer<QTcpSocket> socket;
  QByteArray target;

 signals:
  void arrived();

 private:
  void read(QTcpSocket* from) {
    if (socket) return;  // only the first request is answered
    QByteArray& head = heads_[from];
    head += from->readAll();
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
      if (head.size() > kMaxRequestHead) from->abort();
      return;
    }
    // "METHOD SP target SP version"
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    if (requestLine.size() != 3 || requestLine[1].isEmpty()) {
      from->abort();
      return;
    }
    socket = from;
    target = requestLine[1];
    heads_.clear();
    QMetaObject::invokeMethod(this, &FirstRequest::arrived, Qt::QueuedConnection);
  }

  std::map<QTcpSocket*, QByteArray> heads_;
};

std::optional<std::string> queryValue(const QUrlQuery& query, const char* key) {
  if (!query.hasQueryItem(QString::fromLatin1(key))) return std::nullopt;
  return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).toStdString();
}

QByteArray htmlResponse(const char* page) {
  const QByteArray body(page);
  return "HTTP/1.1 200 OK\r\n"
         "Content-Type: text/html; charset=utf-8\r\n"
         "Content-Length: " +
         QByteArray::number(body.size()) +
         "\r\n"
         "Connection: close\r\n"
         "\r\n" +
         body;
}

// Dart's Duration.toString: hours unpadded, then minutes, seconds and microseconds.
std::string durationText(std::chrono::milliseconds duration) {
  const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
  char text[64];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%06lld", micros / 3'600'000'000LL,
                micros / 60'000'000LL % 60, micros / 1'000'000LL % 60, micros % 1'000'000LL);
  return text;
}

}  // namespace

RedirectTimeout::RedirectTimeout(std::chrono::milliseconds waited)
    : base::Failure("TimeoutException after " + durationText(waited) + ": No stream event") {}

std::unique_ptr<LoopbackRedirectServer> LoopbackRedirectServer::listen() {
  auto server = std::make_unique<QTcpServer>();
  if (!server->listen(QHostAddress::LocalHost, 0)) {
    throw base::Exception("Cannot listen on 127.0.0.1: " + server->errorString().toStdString());
  }
  return std::unique_ptr<LoopbackRedirectServer>(new LoopbackRedirectServer(std::move(server)));
}

LoopbackRedirectServer::LoopbackRedirectServer(std::unique_ptr<QTcpServer> server)
    : server_(std::move(server)) {}

LoopbackRedirectServer::~LoopbackRedirectServer() {
  server_->close();
  // Connections are the server's children; aborting drops them at once instead of
  // letting their destructors wait on a polite close.
  for (QTcpSocket* socket : server_->findChildren<QTcpSocket*>()) socket->abort();
}

std::string LoopbackRedirectServer::redirectUri() const {
  return "http://127.0.0.1:" + std::to_string(server_->serverPort());
}

QCoro::Task<std::optional<std::string>> LoopbackRedirectServer::answerFirstRequest(
    std::string expectedState, std::chrono::milliseconds wait) {
  FirstRequest first;
  const auto accept = [this, &first] {
    while (QTcpSocket* socket = server_->nextPendingConnection()) first.watch(socket);
  };
  QObject::connect(server_.get(), &QTcpServer::newConnection, &first, accept);
  accept();

  const auto arrived = co_await qCoro(&first, &FirstRequest::arrived, wait);
  if (!arrived || !first.socket) {
    server_->close();
    throw RedirectTimeout(wait);
  }
  server_->close();

  // A browser may send '+' for a space in a query, as in a form.
  QByteArray query = QUrl::fromEncoded(first.target).query(QUrl::FullyEncoded).toUtf8();
  query.replace('+', "%20");
  const QUrlQuery parameters(QString::fromUtf8(query));
  std::optional<std::string> code = queryValue(parameters, "code");
  const std::optional<std::string> state = queryValue(parameters, "state");
  if (!code || state != expectedState) code.reset();

  QTcpSocket* socket = first.socket;
  socket->write(htmlResponse(code ? kSignInConnectedPage : kSignInCancelledPage));
  socket->disconnectFromHost();
  if (socket->state() != QAbstractSocket::UnconnectedState) {
    co_await qCoro(socket).waitForDisconnected(kAnswerFlushLimit);
  }
  co_return code;
}

}  // namespace services

#include "loopback_redirect_server.moc"
