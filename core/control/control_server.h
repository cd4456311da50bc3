#pragma once

#include <chrono>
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

// How many clients are served at once, and when a silent one gives its place up.
struct ControlServerLimits {
  // A connection beyond this many gets the line tooManyConnectionsReply and is closed.
  // Far more than the few scripts that drive a recorder, while the descriptors and the
  // buffers they may hold (up to about 1 MiB of unread replies each) stay bounded.
  std::size_t maxConnections = 64;
  // When the server is full, the connection that has had no request, no reply and no
  // handler running for the longest time, once that is this long, is closed to make room
  // for a new one. Only then: a script may keep its connection open across a long
  // recording. Short enough that a newcomer waits seconds, not minutes, when the places
  // are taken by connections left open and forgotten.
  std::chrono::milliseconds idleLimit = std::chrono::seconds(10);
};

// The control socket: a Unix stream socket that takes newline-delimited JSON requests from
// programs of the same user and answers each with one JSON line (core/control_line.h),
// looking methods up in its table. Connections of another user are closed unanswered.
// Main thread only; serves until it is destroyed. The socket file stays behind at the end
// (the next start replaces it).
class ControlServer {
 public:
  explicit ControlServer(ControlHandlers handlers, ControlServerLimits limits = {});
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
  // Closes the connection idle the longest when it has been idle beyond the limit.
  void closeLongestIdle();
  void forgetEnded();

  // Fixed at construction.
  const std::shared_ptr<const ControlHandlers> handlers_;
  const ControlServerLimits limits_;

  // Set once by start().
  SocketDescriptor listener_;
  std::unique_ptr<QSocketNotifier> acceptNotifier_;

  std::vector<std::shared_ptr<ControlConnection>> connections_;
};

}  // namespace core
