/*
 * Starts a helper program with posix_spawn, its standard input and output both wired to one end of
 * a Unix stream socket pair. ChildProcess keeps the other end and the pid. finish shuts the write
 * side so the helper reads end of input, then waits for it. Destruction and move-assignment
 * instead kill it with SIGKILL and reap it. sendAll and receiveAll loop over partial transfers and
 * EINTR on such a socket.
 */
#include "host/linux/child_process.h"

#include <cerrno>
#include <csignal>
#include <system_error>
#include <utility>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the program inherits this process's environment.
extern char** environ;

namespace host {
namespace {

[[noreturn]] void failWith(int error, const char* what) {
  throw std::system_error(error, std::generic_category(), what);
}

// Waits for `pid` to end; its status, or -1 when it cannot be had.
int reap(pid_t pid) {
  int status = 0;
  // Retries a wait cut short by a signal; any other failure gives -1, which finish counts as an
  // unsuccessful exit.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace

ChildProcess ChildProcess::spawn(const std::filesystem::path& program,
                                 const std::vector<std::string>& arguments) {
  // Close-on-exec from the start, so that no other program started meanwhile inherits
  // an end and keeps it open after we close ours.
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) < 0) failWith(errno, "socketpair");
  const int ours = ends[0];
  const int theirs = ends[1];

  // argv[0] is the program path, and posix_spawn (not posix_spawnp) uses it as given, with no PATH
  // search.
  std::vector<std::string> argv = {program.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  // The pointers stay valid because argv is not resized after this point.
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the copies, so only standard input and output survive.
  posix_spawn_file_actions_adddup2(&actions, theirs, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, theirs, STDOUT_FILENO);
  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, argv.front().c_str(), &actions, nullptr,
                                   pointers.data(), environ);
  // The parent's copy of the program's end is closed next in either case, so only the program
  // holds it and its exit reads as end of stream on ours.
  posix_spawn_file_actions_destroy(&actions);
  ::close(theirs);
  if (failed != 0) {
    ::close(ours);
    failWith(failed, "posix_spawn");
  }
  return ChildProcess(pid, ours);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), socket_(std::exchange(other.socket_, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // The program this object currently holds is killed and reaped before the other's is taken
    // over.
    end();
    pid_ = std::exchange(other.pid_, -1);
    socket_ = std::exchange(other.socket_, -1);
  }
  return *this;
}

ChildProcess::~ChildProcess() { end(); }

bool ChildProcess::finish() {
  // An already reaped program gives false. Otherwise this waits without killing, so a program that
  // never exits blocks here.
  if (pid_ < 0) return false;
  ::shutdown(socket_, SHUT_WR);
  const int status = reap(std::exchange(pid_, -1));
  ::close(std::exchange(socket_, -1));
  return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ChildProcess::end() noexcept {
  // Killing before reaping keeps the destructor from waiting on a program that is still reading,
  // and reaping leaves no zombie.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    reap(std::exchange(pid_, -1));
  }
  if (socket_ >= 0) ::close(std::exchange(socket_, -1));
}

void sendAll(int socket, std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error, which is thrown, instead of a SIGPIPE.
    const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      failWith(errno, "send");
    }
    bytes = bytes.subspan(static_cast<std::size_t>(sent));
  }
}

bool receiveAll(int socket, std::span<std::byte> bytes) {
  std::size_t received = 0;
  while (received < bytes.size()) {
    const ssize_t got = ::recv(socket, bytes.data() + received, bytes.size() - received, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      failWith(errno, "recv");
    }
    // A close before any byte is a clean end and gives false; a close part way through a message
    // is thrown as ECONNRESET.
    if (got == 0) {
      if (received == 0) return false;
      failWith(ECONNRESET, "recv");
    }
    received += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace host
