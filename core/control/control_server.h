#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/control/control_handlers.h"
#include "core/control/control_socket.h"

class QSocketNotifier;

namespace core {

class ControlConnection;

// At most this many clients are served at once; a connection beyond it is closed at once.
inline constexpr std::size_t kMaxControlConnections = 64;

// The control socket: a Unix stream socket that takes newline-delimited JSON requests from
// programs of the same user and answers each with one JSON line (core/control_line.h),
// looking methods up in its table. Connections of another user are closed unanswered.
// Main thread only; serves until it is destroyed. The socket file stays behind at the end
// (the next start replaces it).
class ControlServer {
 public:
  explicit ControlServer(ControlHandlers handlers);
  ~ControlServer();
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  // Makes the socket at base::controlSocketFile() (see listenAt) and starts serving; gives the
  // path. Fails with base::FileError when the socket cannot be made, and with
  // base::StateError when the server was started before.
  QCoro::Task<std::string> start();

  // Connections being served now.
  std::size_t connectionCount() const;

 private:
  void acceptPending();
  void admit(SocketDescriptor connection);
  void forgetEnded();

  // Fixed at construction.
  const std::shared_ptr<const ControlHandlers> handlers_;

  // Set once by start().
  SocketDescriptor listener_;
  std::unique_ptr<QSocketNotifier> acceptNotifier_;

  std::vector<std::shared_ptr<ControlConnection>> connections_;
};

}  // namespace core
