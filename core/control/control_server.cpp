#include "core/control/control_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include <QSocketNotifier>

#include "base/errors.h"
#include "base/user_folders.h"
#include "core/control/control_connection.h"
#include "core/control/control_line.h"

namespace core {

namespace {

// Connections taken per wake-up, so a burst of clients does not hold up the event loop.
constexpr int kAcceptsPerWakeUp = 16;

}  // namespace

ControlServer::ControlServer(ControlHandlers handlers, ControlServerLimits limits)
    : handlers_(std::make_shared<const ControlHandlers>(std::move(handlers))), limits_(limits) {}

ControlServer::~ControlServer() {
  for (const auto& connection : connections_) connection->destroy();
}

QCoro::Task<std::string> ControlServer::start() {
  if (listener_.valid()) throw base::StateError("control server already started");
  const std::filesystem::path path = base::controlSocketFile();
  listener_ = listenAt(path);
  acceptNotifier_ = std::make_unique<QSocketNotifier>(listener_.get(), QSocketNotifier::Read);
  QObject::connect(acceptNotifier_.get(), &QSocketNotifier::activated, acceptNotifier_.get(),
                   [this] { acceptPending(); });
  co_return path.string();
}

std::size_t ControlServer::connectionCount() const {
  return static_cast<std::size_t>(
      std::count_if(connections_.begin(), connections_.end(),
                    [](const auto& connection) { return connection->open(); }));
}

void ControlServer::acceptPending() {
  forgetEnded();
  for (int i = 0; i < kAcceptsPerWakeUp; ++i) {
    SocketDescriptor connection(
        ::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!connection.valid()) return;  // none waiting (EAGAIN), or the client already left
    admit(std::move(connection));
  }
}

void ControlServer::admit(SocketDescriptor connection) {
  // Only the user who runs the program may drive it; the folder already keeps others out,
  // and this holds even where the folder's mode has been widened.
  if (peerUid(connection.get()) != ::geteuid()) return;
  if (connectionCount() >= limits_.maxConnections) closeLongestIdle();
  if (connectionCount() >= limits_.maxConnections) {
    // The socket of a fresh connection is empty, so the short line goes out whole; a
    // client that cannot take it is not waited for.
    const std::string& reply = tooManyConnectionsReply();
    ::send(connection.get(), reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return;
  }
  connections_.push_back(ControlConnection::serve(std::move(connection), handlers_));
}

void ControlServer::closeLongestIdle() {
  const auto now = std::chrono::steady_clock::now();
  ControlConnection* longest = nullptr;
  for (const auto& connection : connections_) {
    const std::optional<std::chrono::steady_clock::time_point> since = connection->idleSince();
    if (!since || now - *since < limits_.idleLimit) continue;
    if (longest == nullptr || *since < *longest->idleSince()) longest = connection.get();
  }
  if (longest != nullptr) longest->destroy();
}

void ControlServer::forgetEnded() {
  // Ended connections are dropped here, in the listener's turn, never inside a signal of
  // their own.
  std::erase_if(connections_, [](const auto& connection) { return !connection->open(); });
}

}  // namespace core
