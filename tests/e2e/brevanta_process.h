#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

class QProcess;

// The real program, started the way a user starts it, and driven the way other programs
// drive it: through its control socket.
namespace e2e {

using namespace std::chrono_literals;

// One connection to the control socket: newline-delimited JSON requests, one reply line
// each. Blocking, with a deadline on every read; failures throw std::runtime_error.
class ControlClient {
 public:
  // Connects to the Unix socket at `path`.
  static ControlClient connect(const std::filesystem::path& path);
  ControlClient(ControlClient&& other) noexcept;
  ControlClient& operator=(ControlClient&& other) noexcept;
  ControlClient(const ControlClient&) = delete;
  ControlClient& operator=(const ControlClient&) = delete;
  ~ControlClient();

  // Writes `bytes` as they are; false when the other side has closed the connection.
  bool send(std::string_view bytes);
  // Ends the writing side; the server answers what it has and then closes.
  void shutdownWrite();
  // The next reply line without its line feed; nothing once the server has closed the
  // connection. Throws when no line comes within `timeout`.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout = 30s);

  // Sends {"id", "method", "params"} with a fresh id and gives the reply object, whose
  // "id" must be that id.
  base::Json call(std::string_view method, const base::Json& params = base::Json::object(),
                  std::chrono::milliseconds timeout = 120s);
  // The "result" of a call that must succeed; throws with the reply's error otherwise.
  base::Json result(std::string_view method, const base::Json& params = base::Json::object(),
                    std::chrono::milliseconds timeout = 120s);

 private:
  explicit ControlClient(int fd) : fd_(fd) {}

  int fd_ = -1;
  std::string buffer_;  // read, not yet handed out
  long long nextId_ = 1;
};

// One run of build/bin/brevanta (found beside the test executable) with a temporary HOME
// of its own (short enough for a socket path), a private runtime and temporary folder,
// and the test's display and sound server. The destructor kills a run that is still
// going and removes the temporary HOME. Main thread only.
class BrevantaProcess {
 public:
  // Starts the program and waits until its control socket answers; throws with the
  // program's output when it does not come up within `timeout`.
  static std::unique_ptr<BrevantaProcess> start(std::chrono::milliseconds timeout = 60s);
  ~BrevantaProcess();
  BrevantaProcess(const BrevantaProcess&) = delete;
  BrevantaProcess& operator=(const BrevantaProcess&) = delete;

  // Starts the program again in the same HOME (a run still going is killed first) and
  // waits for its control socket as start() does.
  void restart(std::chrono::milliseconds timeout = 60s);

  ControlClient connect() const;

  // Polls "status" until its phase is not "checking" any more; gives that status.
  base::Json settledStatus(std::chrono::milliseconds timeout = 30s) const;
  // Polls "status" until its "elapsedMs" reaches `recordedMs`.
  void waitForRecordedTime(long long recordedMs, std::chrono::milliseconds timeout = 60s) const;

  // Asks the window manager to close the main window, as its close button does, and
  // waits for the program to end. Gives the exit code, or nothing when it did not end
  // normally within `timeout`.
  std::optional<int> closeMainWindow(std::chrono::milliseconds timeout = 30s);
  // Ends the program at once (SIGKILL), as a crash would.
  void kill();

  const std::filesystem::path& home() const { return home_; }
  std::filesystem::path socketPath() const;
  std::filesystem::path recordingsDir() const;
  // What the program wrote to its standard output and error so far.
  std::string output() const;
  long long pid() const;

 private:
  explicit BrevantaProcess(std::filesystem::path home);
  void launch(std::chrono::milliseconds timeout);
  void waitForSocket(std::chrono::milliseconds timeout);

  std::filesystem::path home_;
  std::unique_ptr<QProcess> process_;
};

}  // namespace e2e
