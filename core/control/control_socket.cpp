#include "core/control/control_socket.h"

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "base/files.h"

namespace core {

namespace {

constexpr int kListenBacklog = 64;

[[noreturn]] void fail(const std::string& operation, const std::filesystem::path& path,
                       int errnoValue) {
  throw base::FileError(operation, path.string(), errnoValue);
}

// Removes the private folder of the bind and what is in it when it goes out of scope.
// "<parent>/.XXXXXX/s" is shorter than "<parent>/control.sock", so a path short enough for
// the socket is short enough for its bind.
class BindFolder {
 public:
  explicit BindFolder(const std::filesystem::path& parent) {
    std::string pattern = (parent / ".XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) fail("Creation failed", pattern, errno);
    folder_ = pattern;
  }
  BindFolder(const BindFolder&) = delete;
  BindFolder& operator=(const BindFolder&) = delete;
  ~BindFolder() {
    ::unlink(socket().c_str());  // gone already after the rename
    ::rmdir(folder_.c_str());
  }
  std::filesystem::path socket() const { return folder_ / "s"; }

 private:
  std::filesystem::path folder_;
};

sockaddr_un addressOf(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof(address.sun_path)) {
    throw base::FileError("Cannot bind the control socket", text,
                          "path longer than " + std::to_string(sizeof(address.sun_path) - 1) +
                              " bytes");
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

}  // namespace

SocketDescriptor& SocketDescriptor::operator=(SocketDescriptor&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

void SocketDescriptor::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int SocketDescriptor::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

SocketDescriptor listenAt(const std::filesystem::path& path) {
  addressOf(path);  // a path too long to connect to fails before anything is made
  base::createPrivateFolder(path.parent_path());
  BindFolder bindFolder(path.parent_path());
  const sockaddr_un address = addressOf(bindFolder.socket());

  SocketDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket.valid()) fail("Cannot create a socket", path, errno);
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    fail("Cannot bind the control socket", bindFolder.socket(), errno);
  }
  if (::chmod(bindFolder.socket().c_str(), 0600) != 0) {
    fail("Cannot set the mode", bindFolder.socket(), errno);
  }
  if (::listen(socket.get(), kListenBacklog) != 0) fail("Cannot listen", path, errno);
  // Replaces the socket of an earlier run in one step; a folder in its place fails.
  if (::rename(bindFolder.socket().c_str(), path.c_str()) != 0) {
    fail("Cannot bind the control socket", path, errno);
  }
  return socket;
}

std::optional<uid_t> peerUid(int fd) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return std::nullopt;
  return credentials.uid;
}

}  // namespace core
