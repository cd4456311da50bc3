#include "core/control/control_connection.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <optional>
#include <utility>

#include <QSocketNotifier>

#include "base/async.h"
#include "core/control/control_line.h"

namespace core {

namespace {

// One read takes at most this much, so a connection that sends without pause still lets
// the event loop serve others between its reads.
constexpr std::size_t kReadChunk = 16384;
// Replies the client has not taken yet, in bytes, beyond which the connection neither
// reads nor answers until the client catches up; a client that never reads its replies
// cannot make the server hold more than about this much for it.
constexpr std::size_t kMaxPendingOutput = 1 << 20;

void disposeLater(std::unique_ptr<QSocketNotifier>& notifier) {
  if (!notifier) return;
  notifier->setEnabled(false);
  // It may be the sender of the signal being handled; it must not be deleted from inside it.
  notifier.release()->deleteLater();
}

}  // namespace

std::shared_ptr<ControlConnection> ControlConnection::serve(
    SocketDescriptor socket, std::shared_ptr<const ControlHandlers> handlers) {
  auto connection =
      std::make_shared<ControlConnection>(Passkey{}, std::move(socket), std::move(handlers));
  connection->updateNotifiers();
  return connection;
}

ControlConnection::ControlConnection(Passkey, SocketDescriptor socket,
                                     std::shared_ptr<const ControlHandlers> handlers)
    : socket_(std::move(socket)), handlers_(std::move(handlers)) {
  readNotifier_ = std::make_unique<QSocketNotifier>(socket_.get(), QSocketNotifier::Read);
  writeNotifier_ = std::make_unique<QSocketNotifier>(socket_.get(), QSocketNotifier::Write);
  // The notifiers are owned by this connection, so `this` outlives their signals.
  QObject::connect(readNotifier_.get(), &QSocketNotifier::activated, readNotifier_.get(),
                   [this] { onReadable(); });
  QObject::connect(writeNotifier_.get(), &QSocketNotifier::activated, writeNotifier_.get(),
                   [this] { onWritable(); });
}

ControlConnection::~ControlConnection() { destroy(); }

void ControlConnection::destroy() {
  disposeLater(readNotifier_);
  disposeLater(writeNotifier_);
  socket_.reset();
  input_.clear();
  output_.clear();
  inputUsed_ = outputSent_ = 0;
}

std::optional<std::chrono::steady_clock::time_point> ControlConnection::idleSince() const {
  if (!open() || serving_ || pendingOutput() > 0) return std::nullopt;
  return lastActive_;
}

void ControlConnection::onReadable() {
  auto self = shared_from_this();
  char chunk[kReadChunk];
  const ssize_t count = ::recv(socket_.get(), chunk, sizeof(chunk), MSG_DONTWAIT);
  if (count < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) destroy();
    return;
  }
  lastActive_ = std::chrono::steady_clock::now();
  if (count == 0) {
    peerDone_ = true;
    updateNotifiers();
    closeWhenDone();
    return;
  }
  input_.append(chunk, static_cast<std::size_t>(count));
  // Complete lines that this read brought along count too.
  if (input_.size() - inputUsed_ > kMaxControlBuffer) {
    refuseTooLarge();
    return;
  }
  startServing(Arrival::justRead);
}

void ControlConnection::onWritable() {
  auto self = shared_from_this();
  flush();
  startServing(Arrival::waited);  // lines may wait for the replies before them to drain
  closeWhenDone();
}

void ControlConnection::startServing(Arrival arrival) {
  if (serving_ || !open() || refused_) return;
  base::spawn(serveLines(arrival), "control connection");
}

bool ControlConnection::clientGone() const {
  pollfd state{socket_.get(), 0, 0};
  return ::poll(&state, 1, 0) == 1 && (state.revents & (POLLHUP | POLLERR)) != 0;
}

QCoro::Task<void> ControlConnection::serveLines(Arrival arrival) {
  auto self = shared_from_this();
  serving_ = true;
  // A client that sends and closes at once still has its lines carried out; one that
  // left while its lines waited behind a slow reply (a script that gave up on it) does
  // not have them carried out later.
  bool waited = arrival == Arrival::waited;
  std::string line;
  while (open() && !refused_ && pendingOutput() < kMaxPendingOutput && takeLine(line)) {
    if (waited && clientGone()) {
      destroy();
      break;
    }
    QCoro::Task<std::optional<std::string>> answer = answerControlLine(std::move(line), handlers_);
    // The replies so far go out while this one waits for its handler.
    if (!answer.isReady()) {
      flush();
      waited = true;
    }
    std::optional<std::string> reply = co_await std::move(answer);
    if (reply && open() && !refused_) output_ += *reply;
  }
  serving_ = false;
  flush();
  closeWhenDone();
}

bool ControlConnection::takeLine(std::string& line) {
  const std::size_t end = input_.find('\n', inputUsed_);
  if (end == std::string::npos) {
    input_.erase(0, inputUsed_);
    inputUsed_ = 0;
    return false;
  }
  line.assign(input_, inputUsed_, end - inputUsed_);
  inputUsed_ = end + 1;
  return true;
}

void ControlConnection::flush() {
  while (open() && pendingOutput() > 0) {
    const ssize_t count = ::send(socket_.get(), output_.data() + outputSent_, pendingOutput(),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      destroy();
      return;
    }
    outputSent_ += static_cast<std::size_t>(count);
    lastActive_ = std::chrono::steady_clock::now();
  }
  if (outputSent_ == output_.size()) {
    output_.clear();
    outputSent_ = 0;
  }
  updateNotifiers();
}

void ControlConnection::closeWhenDone() {
  if (!open() || pendingOutput() > 0) return;
  const bool linesLeft = input_.find('\n', inputUsed_) != std::string::npos;
  if (refused_ || (peerDone_ && !serving_ && !linesLeft)) destroy();
}

void ControlConnection::refuseTooLarge() {
  refused_ = true;
  input_.clear();
  inputUsed_ = 0;
  output_ += tooLargeReply();
  flush();
  closeWhenDone();
}

void ControlConnection::updateNotifiers() {
  if (!open()) return;
  readNotifier_->setEnabled(!peerDone_ && !refused_ && pendingOutput() < kMaxPendingOutput);
  writeNotifier_->setEnabled(pendingOutput() > 0);
}

}  // namespace core
