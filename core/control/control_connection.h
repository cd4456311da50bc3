#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "core/control/control_handlers.h"
#include "core/control/control_socket.h"

class QSocketNotifier;

namespace core {

// The most a connection buffers of what it has read and not yet handled, in bytes; a read
// that takes it past this is answered "request too large" and ends the connection.
inline constexpr std::size_t kMaxControlBuffer = 65536;

// One client of the control socket. Reads newline-delimited requests and answers each in
// turn: a line is handled only after the previous line's reply has been queued, so
// replies come in request order, while bytes that arrive meanwhile wait in the buffer.
// When the client ends its side, the lines already complete are still answered and the
// connection is closed after their replies; an unterminated last line is dropped. When
// the client has closed the connection entirely, the lines that were waiting behind a
// reply are dropped: nobody wants them carried out any more.
//
// Main thread only. Owned by shared_ptr: the server holds it while it is open, and a
// handler that is still running keeps it until the handler ends (its reply then goes
// nowhere if the connection has ended meanwhile).
class ControlConnection final : public std::enable_shared_from_this<ControlConnection> {
  struct Passkey {};

 public:
  // Serves `socket` (connected, non-blocking) with `handlers`.
  static std::shared_ptr<ControlConnection> serve(SocketDescriptor socket,
                                                  std::shared_ptr<const ControlHandlers> handlers);
  ControlConnection(Passkey, SocketDescriptor socket,
                    std::shared_ptr<const ControlHandlers> handlers);
  ~ControlConnection();
  ControlConnection(const ControlConnection&) = delete;
  ControlConnection& operator=(const ControlConnection&) = delete;

  // Closes at once, dropping what is unread and unwritten.
  void destroy();

  // False once the connection has been closed.
  bool open() const { return socket_.valid(); }
  // Since when the client has sent nothing and been sent nothing while no request of its
  // was being handled; nothing while a request is handled or a reply waits to go out, or
  // once closed.
  std::optional<std::chrono::steady_clock::time_point> idleSince() const;

 private:
  // Where the lines to serve come from: the read being handled, which brought them, or
  // earlier reads, behind whose replies they waited.
  enum class Arrival { justRead, waited };

  void onReadable();
  void onWritable();
  // Answers the complete lines of the buffer one after another.
  QCoro::Task<void> serveLines(Arrival arrival);
  void startServing(Arrival arrival);
  // The client has closed the connection entirely, not only its sending side.
  bool clientGone() const;
  bool takeLine(std::string& line);
  // Writes what the socket takes now; the rest waits for the socket to be writable.
  void flush();
  // Ends the connection once the client has finished and every reply is out.
  void closeWhenDone();
  void refuseTooLarge();
  std::size_t pendingOutput() const { return output_.size() - outputSent_; }
  void updateNotifiers();

  SocketDescriptor socket_;
  const std::shared_ptr<const ControlHandlers> handlers_;
  std::unique_ptr<QSocketNotifier> readNotifier_;
  std::unique_ptr<QSocketNotifier> writeNotifier_;

  // What has been read: bytes before `inputUsed_` are handled already.
  std::string input_;
  std::size_t inputUsed_ = 0;
  // Replies: bytes before `outputSent_` are written already.
  std::string output_;
  std::size_t outputSent_ = 0;
  std::chrono::steady_clock::time_point lastActive_ = std::chrono::steady_clock::now();
  bool serving_ = false;   // serveLines is running
  bool peerDone_ = false;  // the client has ended its side
  bool refused_ = false;   // the too-large reply is the last thing written
};

}  // namespace core
