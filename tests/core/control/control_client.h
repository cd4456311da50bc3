#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "support/run_task.h"

// A client of the control socket over a real Unix stream connection. The server runs on
// the test's own thread, so every wait keeps the event loop turning.
namespace testing_support {

class ControlClient {
 public:
  explicit ControlClient(const std::string& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
      ADD_FAILURE() << "cannot connect to " << path << ": " << std::strerror(errno);
    }
  }
  ControlClient(const ControlClient&) = delete;
  ControlClient& operator=(const ControlClient&) = delete;
  ~ControlClient() { ::close(fd_); }

  // Writes every byte, turning the event loop while the socket is full.
  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t count = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (count > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(count));
      } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      } else {
        ADD_FAILURE() << "send failed: " << std::strerror(errno);
        return;
      }
    }
  }

  // Ends the client's side of the connection; replies can still be read.
  void finishSending() { ::shutdown(fd_, SHUT_WR); }

  // The next reply line without its line feed; nothing when the connection ends or none
  // comes in time.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    processEventsUntil([&] { return pump(), buffer_.find('\n') != std::string::npos || closed_; },
                       timeout);
    const std::size_t end = buffer_.find('\n');
    if (end == std::string::npos) return std::nullopt;
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return line;
  }

  // Sends one line and gives its reply.
  std::optional<std::string> ask(std::string_view line) {
    send(std::string(line) + "\n");
    return readLine();
  }

  // Waits until the server has closed the connection; true when it did in time.
  bool waitForClose(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return processEventsUntil([&] { return pump(), closed_; }, timeout);
  }

  // Bytes received and not yet taken as lines.
  const std::string& unread() {
    pump();
    return buffer_;
  }
  bool closed() {
    pump();
    return closed_;
  }

 private:
  // Takes whatever has arrived, without waiting.
  void pump() {
    char chunk[65536];
    while (!closed_) {
      const ssize_t count = ::recv(fd_, chunk, sizeof(chunk), MSG_DONTWAIT);
      if (count > 0) {
        buffer_.append(chunk, static_cast<std::size_t>(count));
      } else if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        closed_ = true;  // an orderly end, or a reset after the server dropped unread bytes
      } else {
        return;
      }
    }
  }

  int fd_ = -1;
  std::string buffer_;
  bool closed_ = false;
};

}  // namespace testing_support
