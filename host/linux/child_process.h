#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <sys/types.h>

// A helper program run by the host, talked to over one local socket.
namespace host {

// A running program whose standard input and output are both one end of a stream socket;
// the other end belongs to this object. Move-only; one thread at a time.
//
// Nothing outlives its owner: destroying the object kills the program and reaps it, and a
// program whose socket closes (this process ended) reads the end of its input.
class ChildProcess {
 public:
  // Starts `program` with `arguments` (no shell). Throws std::system_error when it cannot
  // be started; a program that starts but fails later shows as a closed socket.
  static ChildProcess spawn(const std::filesystem::path& program,
                            const std::vector<std::string>& arguments);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Our end of the program's input and output, for poll() and the transfers below.
  int socket() const { return socket_; }
  // The program's process, -1 once it has been waited for.
  pid_t pid() const { return pid_; }

  // Tells the program that no more input comes and waits for it to exit; true when it
  // exited with status 0.
  bool finish();

 private:
  ChildProcess(pid_t pid, int socket) : pid_(pid), socket_(socket) {}
  void end() noexcept;

  pid_t pid_ = -1;   // -1 once reaped
  int socket_ = -1;  // -1 once closed
};

// Sends all of `bytes`, or throws std::system_error. A closed peer is an error, never a
// SIGPIPE.
void sendAll(int socket, std::span<const std::byte> bytes);
// Fills `bytes`. False when the peer closed before the first byte; throws
// std::system_error when it closed part way or the socket failed.
bool receiveAll(int socket, std::span<std::byte> bytes);

}  // namespace host
