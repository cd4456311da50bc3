#include "core/control/control_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <QSocketNotifier>

#include "base/errors.h"
#include "base/user_folders.h"
#include "core/control/control_connection.h"

namespace core {

namespace {

// Connections taken per wake-up, so a burst of clients does not hold up the event loop.
constexpr int kAcceptsPerWakeUp = 16;

}  // namespace

ControlServer::ControlServer(ControlHandlers handlers)
    : handlers_(std::make_shared<const ControlHandlers>(std::move(handlers))) {}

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
  if (connectionCount() >= kMaxControlConnections) return;
  connections_.push_back(ControlConnection::serve(std::move(connection), handlers_));
}

void ControlServer::forgetEnded() {
  // Ended connections are dropped here, in the listener's turn, never inside a signal of
  // their own.
  std::erase_if(connections_, [](const auto& connection) { return !connection->open(); });
}

}  // namespace core
