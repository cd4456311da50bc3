#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

// The control socket's file and descriptors.
namespace core {

// Owns one descriptor and closes it at the end. Move-only.
class SocketDescriptor {
 public:
  SocketDescriptor() = default;
  explicit SocketDescriptor(int fd) : fd_(fd) {}
  SocketDescriptor(SocketDescriptor&& other) noexcept : fd_(other.release()) {}
  SocketDescriptor& operator=(SocketDescriptor&& other) noexcept;
  SocketDescriptor(const SocketDescriptor&) = delete;
  SocketDescriptor& operator=(const SocketDescriptor&) = delete;
  ~SocketDescriptor() { reset(); }

  // Closes the descriptor now; nothing when there is none.
  void reset();
  int release();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// A listening Unix stream socket (non-blocking, close-on-exec) at `path`, replacing a file
// left there by an earlier run. The folder is made when missing and set to mode 0700; the
// socket is bound under a temporary name in a fresh private folder inside it (a name no
// longer than `path` while its file name has at least nine bytes), set to mode 0600 and
// only then renamed to `path`, so nobody can connect before its mode is set. Throws
// base::FileError, also for a path longer than a socket address holds (107 bytes); nothing
// is left behind on failure.
SocketDescriptor listenAt(const std::filesystem::path& path);

// The user id of the process at the other end of a connected Unix socket; nothing when
// the system cannot tell.
std::optional<uid_t> peerUid(int fd);

}  // namespace core
