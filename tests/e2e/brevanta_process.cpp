/*
 * Runs the real brevanta program for end-to-end tests and speaks its control protocol: one compact
 * JSON request per line, answered by one JSON line that echoes the id. start makes a short home
 * under /tmp and launches the program with every per-user path moved into that home. It then waits
 * until the socket answers "schema". The status helpers poll over one connection until a condition
 * holds. The destructor kills the process and removes the home, and every failure is thrown as
 * std::runtime_error carrying the program's log.
 */
#include "e2e/brevanta_process.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "base/files.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

// The kernel's limit on a socket path, with its terminating zero.
constexpr std::size_t kSunPathSize = sizeof(sockaddr_un::sun_path);

// Throwing runtime_error lets waitForSocket catch a failed probe and retry.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// Must be called right after the failing system call, before anything else can change errno.
std::string systemError(const std::string& operation) {
  return operation + ": " + std::strerror(errno);
}

// A fresh folder in /tmp, whose short name keeps the socket path below the limit.
fs::path makeShortTemporaryHome() {
  // mkdtemp replaces the six X's in place, so the string holds the created folder's path.
  std::string pattern = "/tmp/bve2e.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) fail(systemError("mkdtemp"));
  return pattern;
}

QString qPath(const fs::path& path) { return QString::fromStdString(path.string()); }

// The test's own environment with everything that locates per-user files moved into
// `home`, so a run neither sees nor leaves anything outside it. The sound server stays
// the test's: its socket is found through PULSE_RUNTIME_PATH, which is kept pointing at
// the original runtime folder.
QProcessEnvironment environmentFor(const fs::path& home) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // PULSE_RUNTIME_PATH is derived from the original XDG_RUNTIME_DIR before that variable is
  // replaced below; reversing the order would point the sound server at the empty new runtime
  // folder.
  if (!environment.contains("PULSE_RUNTIME_PATH") && environment.contains("XDG_RUNTIME_DIR")) {
    environment.insert("PULSE_RUNTIME_PATH", environment.value("XDG_RUNTIME_DIR") + "/pulse");
  }
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                           "QT_QPA_PLATFORM"}) {
    // With these removed, the XDG folders default to locations under the new HOME.
    environment.remove(name);
  }
  const fs::path runtime = home / "runtime";
  const fs::path temporary = home / "tmp";
  fs::create_directories(runtime);
  fs::create_directories(temporary);
  // The runtime folder is made owner-only, as a runtime folder is expected to be.
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  environment.insert("HOME", qPath(home));
  environment.insert("XDG_RUNTIME_DIR", qPath(runtime));
  environment.insert("TMPDIR", qPath(temporary));
  return environment;
}

// Runs a command line tool to its end and gives its standard output.
std::string runTool(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.start(program, arguments);
  // Gives up after 30 seconds, throwing instead of returning partial output.
  if (!tool.waitForFinished(30000)) fail(program.toStdString() + " did not finish");
  return tool.readAllStandardOutput().toStdString();
}

}  // namespace

// ControlClient ---------------------------------------------------------------------------

ControlClient ControlClient::connect(const fs::path& path) {
  const std::string text = path.string();
  // The path and its terminating zero must fit sun_path; on Linux that is 108 bytes, so at most
  // 107 characters.
  if (text.size() >= kSunPathSize) fail("socket path too long: " + text);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) fail(systemError("socket"));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The copy includes the terminating zero.
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    // The message is built before close so that close cannot change errno first.
    const std::string failure = systemError("connect " + text);
    ::close(fd);
    fail(failure);
  }
  return ControlClient(fd);
}

// The moved-from client gets -1, so its destructor closes nothing.
ControlClient::ControlClient(ControlClient&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      buffer_(std::move(other.buffer_)),
      nextId_(other.nextId_) {}

ControlClient& ControlClient::operator=(ControlClient&& other) noexcept {
  if (this != &other) {
    // Closes this client's own socket before taking the other one's, so no descriptor is leaked.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    buffer_ = std::move(other.buffer_);
    nextId_ = other.nextId_;
  }
  return *this;
}

ControlClient::~ControlClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool ControlClient::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a closed peer into EPIPE instead of a SIGPIPE that would end the test
    // process; short writes loop until every byte has gone.
    const ssize_t written = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0) {
      if (errno == EINTR) continue;
      // A peer that has gone away is reported as false so call can name the method; any other
      // error throws.
      if (errno == EPIPE || errno == ECONNRESET) return false;
      fail(systemError("send"));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void ControlClient::shutdownWrite() { ::shutdown(fd_, SHUT_WR); }

std::optional<std::string> ControlClient::readLine(std::chrono::milliseconds timeout) {
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    // A complete line already buffered is returned first; bytes after its newline stay for the
    // next call.
    if (const auto end = buffer_.find('\n'); end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    // The remaining time is recomputed on each pass. Running out throws, while nullopt is kept for
    // a peer that closed the connection.
    const long long left = timeout.count() - timer.elapsed();
    if (left <= 0) fail("no reply line within " + std::to_string(timeout.count()) + " ms");
    pollfd readable{fd_, POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) fail(systemError("poll"));
    // An interrupted or timed-out poll goes round again, and the time check above then throws if
    // the time is up.
    if (ready <= 0) continue;
    char chunk[65536];
    const ssize_t got = ::recv(fd_, chunk, sizeof(chunk), 0);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      if (errno == ECONNRESET) return std::nullopt;
      fail(systemError("recv"));
    }
    if (got == 0) return std::nullopt;  // an unterminated rest is no reply
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
}

base::Json ControlClient::call(std::string_view method, const base::Json& params,
                               std::chrono::milliseconds timeout) {
  // Ids grow per client, starting from its nextId_, so each reply can be matched to its request.
  const long long id = nextId_++;
  base::Json request = base::Json::object();
  request["id"] = id;
  request["method"] = method;
  request["params"] = params;
  if (!send(base::writeJson(request, base::JsonStyle::compact) + "\n")) {
    fail(std::string(method) + ": the connection is closed");
  }
  const auto line = readLine(timeout);
  if (!line) fail(std::string(method) + ": the connection closed without a reply");
  base::Json reply = base::parseJson(*line);
  // A missing id reads as JSON null and fails the comparison too.
  if (reply.value("id", base::Json()) != base::Json(id)) fail("reply to another request: " + *line);
  return reply;
}

base::Json ControlClient::result(std::string_view method, const base::Json& params,
                                 std::chrono::milliseconds timeout) {
  base::Json reply = call(method, params, timeout);
  // Only an "ok" that is exactly true counts; a missing field or any other value throws with the
  // whole reply.
  if (reply.value("ok", false) != true) {
    fail(std::string(method) + " failed: " + base::writeJson(reply, base::JsonStyle::compact));
  }
  return reply["result"];
}

// BrevantaProcess -------------------------------------------------------------------------

BrevantaProcess::BrevantaProcess(fs::path home)
    : home_(std::move(home)), process_(std::make_unique<QProcess>()) {}

std::unique_ptr<BrevantaProcess> BrevantaProcess::start(std::chrono::milliseconds timeout) {
  // If launch throws, the unique_ptr destroys the object and its destructor removes the new home.
  std::unique_ptr<BrevantaProcess> run(new BrevantaProcess(makeShortTemporaryHome()));
  run->launch(timeout);
  return run;
}

void BrevantaProcess::restart(std::chrono::milliseconds timeout) {
  // The same home is kept, so files from the previous run remain visible to the new one.
  if (process_->state() != QProcess::NotRunning) kill();
  process_ = std::make_unique<QProcess>();
  launch(timeout);
}

void BrevantaProcess::launch(std::chrono::milliseconds timeout) {
  // The program is looked for next to the test executable.
  const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("brevanta");
  if (!QFileInfo::exists(program)) fail("no program at " + program.toStdString());
  process_->setProcessEnvironment(environmentFor(home_));
  process_->setWorkingDirectory(qPath(home_));
  process_->setProcessChannelMode(QProcess::MergedChannels);
  // Output is appended to brevanta.log, so a restart keeps the earlier run's lines for output().
  process_->setStandardOutputFile(qPath(home_ / "brevanta.log"), QIODevice::Append);
  process_->start(program, {});
  if (!process_->waitForStarted(10000)) fail("brevanta did not start");
  waitForSocket(timeout);
}

BrevantaProcess::~BrevantaProcess() {
  if (process_->state() != QProcess::NotRunning) {
    process_->kill();
    process_->waitForFinished(10000);
  }
  std::error_code ignored;  // a folder left in /tmp is harmless
  fs::remove_all(home_, ignored);
}

void BrevantaProcess::waitForSocket(std::chrono::milliseconds timeout) {
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    // A process that has exited can never open the socket, so the wait fails at once with its log.
    if (process_->state() == QProcess::NotRunning) fail("brevanta ended early:\n" + output());
    if (fs::exists(socketPath())) {
      try {
        // The socket file may be left over from a run that has ended, so only an answered "schema"
        // request on a fresh connection counts as ready.
        connect().result("schema", base::Json::object(), 5s);
        return;
      } catch (const std::runtime_error&) {
        // Not listening yet, or a socket left behind: keep waiting.
      }
    }
    // The deadline is checked after each probe, so at least one attempt is always made.
    if (timer.elapsed() > timeout.count()) {
      fail("no control socket within " + std::to_string(timeout.count()) + " ms:\n" + output());
    }
    std::this_thread::sleep_for(20ms);
  }
}

ControlClient BrevantaProcess::connect() const { return ControlClient::connect(socketPath()); }

base::Json BrevantaProcess::settledStatus(std::chrono::milliseconds timeout) const {
  ControlClient client = connect();
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    base::Json status = client.result("status");
    // One connection is reused while polling every 50 ms until the phase leaves "checking".
    if (status["phase"] != "checking") return status;
    if (timer.elapsed() > timeout.count()) fail("still checking permissions:\n" + output());
    std::this_thread::sleep_for(50ms);
  }
}

void BrevantaProcess::waitForRecordedTime(long long recordedMs,
                                          std::chrono::milliseconds timeout) const {
  ControlClient client = connect();
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    const base::Json status = client.result("status");
    // Any phase other than recording fails at once; the wait ends when elapsedMs reaches the
    // target, e.g. 3000 is met by a status reporting 3050.
    if (status["phase"] != "recording") fail("not recording: " + status.dump());
    if (status["elapsedMs"].get<long long>() >= recordedMs) return;
    if (timer.elapsed() > timeout.count()) fail("recorded time stuck at " + status.dump());
    std::this_thread::sleep_for(100ms);
  }
}

std::optional<int> BrevantaProcess::closeMainWindow(std::chrono::milliseconds timeout) {
  // Lists the visible windows of this process titled exactly "Brevanta", one id per output line.
  const std::string windows =
      runTool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid()), "--name",
                          "^Brevanta$"});
  if (windows.empty()) fail("no main window on screen");
  for (const QString& window : QString::fromStdString(windows).split('\n', Qt::SkipEmptyParts)) {
    // _NET_CLOSE_WINDOW through the window manager, which sends WM_DELETE_WINDOW.
    runTool("wmctrl", {"-i", "-c", window});
  }
  // nullopt covers both an exit that took too long and an abnormal end; only a normal exit yields
  // its code.
  if (!process_->waitForFinished(static_cast<int>(timeout.count()))) return std::nullopt;
  if (process_->exitStatus() != QProcess::NormalExit) return std::nullopt;
  return process_->exitCode();
}

void BrevantaProcess::kill() {
  process_->kill();
  process_->waitForFinished(10000);
}

fs::path BrevantaProcess::socketPath() const {
  // Lies under the XDG_RUNTIME_DIR given in environmentFor; the short /tmp home keeps this path
  // within the socket limit.
  return home_ / "runtime/brevanta/control.sock";
}

fs::path BrevantaProcess::recordingsDir() const { return home_ / "Videos/Brevanta"; }

// A read failure returns the error's text, so failure messages that include the log still carry
// something.
std::string BrevantaProcess::output() const {
  try {
    return base::readFile(home_ / "brevanta.log");
  } catch (const std::exception& error) {
    return error.what();
  }
}

// Qt reports 0 when no process is running.
long long BrevantaProcess::pid() const { return process_->processId(); }

}  // namespace e2e
