#pragma once

// Times the start of the real program as a process of its own, from outside it: from the
// moment it is started until its control socket first answers (probed over a connection of
// this process, so the probe shares no event loop with what it measures) and until the debug
// lines it writes when its window and its palette are first painted.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace bench {

// Seconds from the program's start; zero for what did not happen.
struct ProgramStart {
  double window = 0;   // the window's first paint of anything
  double palette = 0;  // the palette's first paint, its permissions and sources read
  double socket = 0;   // the control socket's first answer
};

namespace detail {

inline constexpr std::string_view kWindowPainted = "start-up: the window is painted";
inline constexpr std::string_view kPalettePainted = "start-up: the palette is painted";
inline constexpr std::string_view kSchemaRequest = "{\"id\":1,\"method\":\"schema\"}\n";

// The program's environment with private home and runtime folders, so that it neither reads
// the person's settings nor meets a running program's instance lock or socket, and with the
// debug lines on.
inline std::vector<std::string> privateEnvironment(const std::filesystem::path& folder) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    const std::string_view name = variable.substr(0, variable.find('='));
    if (name == "HOME" || name == "XDG_RUNTIME_DIR" || name == "XDG_CONFIG_HOME" ||
        name == "QT_LOGGING_RULES") {
      continue;
    }
    environment.emplace_back(variable);
  }
  environment.push_back("HOME=" + folder.string());
  environment.push_back("XDG_RUNTIME_DIR=" + folder.string());
  environment.push_back("QT_LOGGING_RULES=default.debug=true");
  return environment;
}

// A connection to the control socket that has sent one request; invalid while the socket
// does not take connections yet.
class SocketProbe {
 public:
  SocketProbe() = default;
  SocketProbe(const SocketProbe&) = delete;
  SocketProbe& operator=(const SocketProbe&) = delete;
  ~SocketProbe() { close(); }

  int fd() const { return fd_; }

  void connectTo(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::write(fd_, kSchemaRequest.data(), kSchemaRequest.size()) !=
            static_cast<ssize_t>(kSchemaRequest.size())) {
      close();
    }
  }

  // True once a whole reply line has come.
  bool readReply() {
    char buffer[4096];
    const ssize_t got = ::read(fd_, buffer, sizeof(buffer));
    if (got <= 0) {
      close();  // the server went away: connect again
      return false;
    }
    return std::string_view(buffer, static_cast<std::size_t>(got)).find('\n') !=
           std::string_view::npos;
  }

 private:
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  int fd_ = -1;
};

// The program as a child process whose standard error comes through a pipe; ended and
// waited for on destruction.
class ChildProgram {
 public:
  ChildProgram(const std::string& program, const std::vector<std::string>& environment) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    std::vector<char*> envp;
    for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    log_ = pipe[0];
  }
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;
  ~ChildProgram() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (log_ >= 0) ::close(log_);
  }

  bool started() const { return pid_ > 0; }
  int log() const { return log_; }

 private:
  pid_t pid_ = -1;
  int log_ = -1;
};

}  // namespace detail

// Starts `program` (the path of the executable) and waits until its palette is painted and
// its control socket has answered; nothing when it ends or `timeout` passes first.
inline std::optional<ProgramStart> timeProgramStart(const std::string& program,
                                                    std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  std::string folderName = (std::filesystem::temp_directory_path() / "program-start.XXXXXX");
  if (::mkdtemp(folderName.data()) == nullptr) return std::nullopt;
  const std::filesystem::path folder(folderName);
  const std::filesystem::path socketFile = folder / "brevanta" / "control.sock";

  std::optional<ProgramStart> result;
  {
    const Clock::time_point started = Clock::now();
    const auto seconds = [&] {
      return std::chrono::duration<double>(Clock::now() - started).count();
    };
    detail::ChildProgram child(program, detail::privateEnvironment(folder));
    detail::SocketProbe probe;
    ProgramStart times;
    std::string log;
    bool ended = !child.started();
    while (!ended && (times.palette == 0 || times.socket == 0) &&
           Clock::now() - started < timeout) {
      if (times.socket == 0 && probe.fd() < 0) probe.connectTo(socketFile);
      pollfd watched[2] = {{child.log(), POLLIN, 0}, {probe.fd(), POLLIN, 0}};
      // A millisecond between attempts to connect while the socket is not there yet.
      ::poll(watched, 2, 1);
      if (watched[0].revents != 0) {
        char buffer[4096];
        const ssize_t got = ::read(child.log(), buffer, sizeof(buffer));
        ended = got <= 0;
        if (got > 0) log.append(buffer, static_cast<std::size_t>(got));
        if (times.window == 0 && log.find(detail::kWindowPainted) != std::string::npos) {
          times.window = seconds();
        }
        if (times.palette == 0 && log.find(detail::kPalettePainted) != std::string::npos) {
          times.palette = seconds();
        }
      }
      if (watched[1].revents != 0 && probe.readReply()) times.socket = seconds();
    }
    if (times.palette > 0 && times.socket > 0) result = times;
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return result;
}

}  // namespace bench
