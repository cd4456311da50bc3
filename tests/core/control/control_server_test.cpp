#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "core/control/control_connection.h"
#include "core/control/control_server.h"
#include "support/run_task.h"
#include "tests/core/control/control_client.h"
#include "support/temporary_home.h"

namespace {

namespace fs = std::filesystem;
using base::Json;
using testing::HasSubstr;
using testing::StartsWith;
using testing_support::ControlClient;
using testing_support::processEventsUntil;
using testing_support::runTask;

const std::string kTooLarge = R"({"id":null,"ok":false,"error":"request too large"})";

class ControlServerTest : public testing::Test {
 protected:
  // "echo" answers its params; "slow" counts its calls and answers once the test opens the
  // gate.
  core::ControlHandlers table() {
    core::ControlHandlers handlers;
    handlers.set("echo", [](Json params) -> QCoro::Task<Json> { co_return params; });
    handlers.set("slow", [gate = gate_, started = slowStarted_](Json params) -> QCoro::Task<Json> {
      ++*started;
      while (!*gate) co_await QCoro::sleepFor(std::chrono::milliseconds(2));
      co_return params;
    });
    return handlers;
  }

  std::string start(core::ControlServer& server) { return runTask(server.start()); }
  std::string start() { return start(server); }

  void openGate() { *gate_ = true; }

  fs::path folder() const { return fs::path(home.path()) / "run/brevanta"; }
  std::string socketPath() const { return (folder() / "control.sock").string(); }

  testing_support::TemporaryHome home;
  testing_support::EnvironmentVariable runtime{"XDG_RUNTIME_DIR", (home.path() + "/run").c_str()};
  std::shared_ptr<bool> gate_ = std::make_shared<bool>(false);
  std::shared_ptr<int> slowStarted_ = std::make_shared<int>(0);
  core::ControlServer server{table()};
};

TEST_F(ControlServerTest, AnswersOverItsSocketInTheRuntimeFolder) {
  EXPECT_EQ(start(), socketPath());
  ControlClient client(socketPath());
  EXPECT_EQ(client.ask(R"({"id":"x","method":"echo","params":{"a":[1,2.5,null]}})"),
            R"({"id":"x","ok":true,"result":{"a":[1,2.5,null]}})");
  EXPECT_THAT(client.ask(R"({"id":2,"method":"schema"})").value_or(""),
              StartsWith(R"({"id":2,"ok":true,"result":{"protocol":"unix socket, line-delimited JSON)"));
  EXPECT_EQ(client.ask("[]"), R"({"id":null,"ok":false,"error":"bad request: not an object"})");
  EXPECT_EQ(client.ask(R"({"id":3,"method":"echo"})"), R"({"id":3,"ok":true,"result":{}})");
}

TEST_F(ControlServerTest, LinesOfAConnectionAreAnsweredInOrderWhileOthersAreServed) {
  start();
  ControlClient first(socketPath());
  ControlClient second(socketPath());
  first.send("{\"id\":1,\"method\":\"slow\"}\n{\"id\":2,\"met");
  first.send("hod\":\"echo\"}\n \xC2\xA0\n\n{\"id\":3,\"method\":\"echo\"}\n{\"id\":4,");

  // The other connection is not held up by the slow line, and nothing of the first
  // connection overtakes it.
  EXPECT_EQ(second.ask(R"({"id":"b","method":"echo"})"), R"({"id":"b","ok":true,"result":{}})");
  EXPECT_EQ(first.unread(), "");

  openGate();
  EXPECT_EQ(first.readLine(), R"({"id":1,"ok":true,"result":{}})");
  EXPECT_EQ(first.readLine(), R"({"id":2,"ok":true,"result":{}})");
  EXPECT_EQ(first.readLine(), R"({"id":3,"ok":true,"result":{}})");
  first.send("\"method\":\"echo\"}\n");
  EXPECT_EQ(first.readLine(), R"({"id":4,"ok":true,"result":{}})");
}

// A request of `size` bytes with its line feed: an "echo" padded with spaces.
std::string paddedRequest(std::size_t size) {
  std::string line = R"({"id":"big","method":"echo"})";
  line.resize(size - 1, ' ');
  return line + "\n";
}

TEST_F(ControlServerTest, BuffersAtMost64KiB) {
  start();
  {
    // 65 536 bytes in the buffer at most: answered, and the connection stays.
    ControlClient client(socketPath());
    client.send(paddedRequest(65536));
    EXPECT_EQ(client.readLine(), R"({"id":"big","ok":true,"result":{}})");
    EXPECT_EQ(client.ask(R"({"id":1,"method":"echo"})"), R"({"id":1,"ok":true,"result":{}})");
  }
  for (const std::string& bytes : {std::string(65536, 'x') + "\n", std::string(65537, 'x'),
                                   paddedRequest(65537)}) {
    ControlClient client(socketPath());
    client.send(bytes);
    EXPECT_EQ(client.readLine(), kTooLarge) << bytes.size();
    EXPECT_TRUE(client.waitForClose());
    EXPECT_EQ(client.unread(), "");
  }
}

TEST_F(ControlServerTest, BytesWaitingBehindASlowLineCountTowardTheLimit) {
  start();
  ControlClient client(socketPath());
  client.send("{\"id\":1,\"method\":\"slow\"}\n");
  // Short complete lines, more than the buffer holds, behind the line being handled.
  std::string waiting;
  while (waiting.size() <= 65536) waiting += "{\"method\":\"echo\"}\n";
  client.send(waiting);
  EXPECT_EQ(client.readLine(), kTooLarge);
  EXPECT_TRUE(client.waitForClose());
  openGate();
  // The slow line's reply has nowhere to go; the server stays well.
  ControlClient other(socketPath());
  EXPECT_EQ(other.ask(R"({"id":2,"method":"slow"})"), R"({"id":2,"ok":true,"result":{}})");
}

TEST_F(ControlServerTest, AClientThatReadsLateGetsEveryReplyInOrder) {
  start();
  ControlClient client(socketPath());
  // Megabytes of replies to requests that fit the buffer, not read while they pile up.
  constexpr int kRequests = 2000;
  std::string requests;
  for (int id = 0; id < kRequests; ++id) {
    requests += "{\"id\":" + std::to_string(id) + ",\"method\":\"schema\"}\n";
  }
  ASSERT_LT(requests.size(), core::kMaxControlBuffer);
  client.send(requests);
  for (int turn = 0; turn < 20; ++turn) testing_support::drainEvents();  // the replies pile up
  for (int id = 0; id < kRequests; ++id) {
    const auto reply = client.readLine();
    ASSERT_TRUE(reply) << id;
    ASSERT_THAT(*reply, StartsWith("{\"id\":" + std::to_string(id) + ",\"ok\":true,"));
  }
  EXPECT_EQ(client.ask(R"({"id":"last","method":"echo"})"), R"({"id":"last","ok":true,"result":{}})");
}

TEST_F(ControlServerTest, AHalfClosedConnectionIsClosedAfterItsReplies) {
  start();
  ControlClient client(socketPath());
  client.send("{\"id\":1,\"method\":\"slow\"}\n{\"id\":2,\"method\":\"echo\"}\n{\"id\":3,\"meth");
  client.finishSending();
  EXPECT_FALSE(client.waitForClose(std::chrono::milliseconds(50)));
  openGate();
  EXPECT_EQ(client.readLine(), R"({"id":1,"ok":true,"result":{}})");
  EXPECT_EQ(client.readLine(), R"({"id":2,"ok":true,"result":{}})");
  EXPECT_TRUE(client.waitForClose());
  EXPECT_EQ(client.unread(), "");  // the unterminated line is dropped
  EXPECT_TRUE(processEventsUntil([&] { return server.connectionCount() == 0; }));
}

// A client that has gone entirely no longer wants the requests it left waiting behind a
// slow one; the one already running ends unheard.
TEST_F(ControlServerTest, AClientThatLeavesHasItsWaitingRequestsDropped) {
  start();
  {
    ControlClient client(socketPath());
    client.send("{\"id\":1,\"method\":\"slow\"}\n{\"id\":2,\"method\":\"slow\"}\n");
    ASSERT_TRUE(processEventsUntil([&] { return *slowStarted_ == 1; }));
  }
  openGate();
  EXPECT_TRUE(processEventsUntil([&] { return server.connectionCount() == 0; }));
  EXPECT_EQ(*slowStarted_, 1);
}

// Records what appears in a folder while it is watched.
class FolderWatch {
 public:
  explicit FolderWatch(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
  }
  ~FolderWatch() { ::close(fd_); }
  // "create <name>" or "move <name>", in order.
  std::vector<std::string> events() const {
    std::vector<std::string> seen;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t size; (size = ::read(fd_, buffer, sizeof(buffer))) > 0;) {
      for (char* at = buffer; at < buffer + size;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        seen.push_back(std::string(event->mask & IN_CREATE ? "create " : "move ") + event->name);
        at += sizeof(inotify_event) + event->len;
      }
    }
    return seen;
  }

 private:
  int fd_;
};

mode_t modeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

TEST_F(ControlServerTest, TheSocketAppearsOnlyWithOwnerOnlyModeInAnOwnerOnlyFolder) {
  fs::create_directories(folder());
  fs::permissions(folder(), fs::perms(0755));
  base::writeFileAtomically(socketPath(), "left by an earlier run");
  const mode_t oldMask = ::umask(0);  // a socket bound in place would come out 0777
  FolderWatch watch(folder());
  start();
  ::umask(oldMask);

  EXPECT_EQ(modeOf(folder()), S_IFDIR | 0700);
  EXPECT_EQ(modeOf(socketPath()), S_IFSOCK | 0600);
  // It came into the folder whole, by a rename from a private folder; never created there.
  const std::vector<std::string> events = watch.events();
  EXPECT_THAT(events, testing::Contains("move control.sock"));
  EXPECT_THAT(events, testing::Not(testing::Contains("create control.sock")));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder())) left.push_back(entry.path().filename());
  EXPECT_THAT(left, testing::ElementsAre("control.sock"));

  ControlClient client(socketPath());
  EXPECT_EQ(client.ask(R"({"id":1,"method":"echo"})"), R"({"id":1,"ok":true,"result":{}})");
}

TEST_F(ControlServerTest, ASecondServerTakesThePathOver) {
  start();
  core::ControlServer later{table()};
  start(later);
  ControlClient client(socketPath());
  EXPECT_EQ(client.ask(R"({"id":1,"method":"echo"})"), R"({"id":1,"ok":true,"result":{}})");
  EXPECT_EQ(later.connectionCount(), 1u);
  EXPECT_EQ(server.connectionCount(), 0u);
}

TEST_F(ControlServerTest, StartFailsAndLeavesNothingBehind) {
  fs::create_directories(socketPath());  // a folder where the socket belongs
  EXPECT_THROW(start(), base::FileError);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
  EXPECT_THROW(start(), base::FileError);  // and it may be tried again

  testing_support::EnvironmentVariable longRuntime(
      "XDG_RUNTIME_DIR", (home.path() + "/" + std::string(80, 'r')).c_str());
  core::ControlServer other{table()};
  try {
    start(other);
    ADD_FAILURE() << "started on a path too long for a socket";
  } catch (const base::FileError& failure) {
    EXPECT_THAT(failure.what(), HasSubstr("path longer than 107 bytes"));
  }
}

// The socket is bound under a temporary name first; that name must fit wherever the
// socket's own path fits, up to the 107 bytes an address holds.
TEST_F(ControlServerTest, EveryPathThatAnAddressHoldsCanBeListenedOn) {
  const auto pathOfLength = [&](std::size_t length) {
    const std::string folder = home.path() + "/";
    const std::string name = "/control.sock";
    return folder + std::string(length - folder.size() - name.size(), 'p') + name;
  };
  for (const std::size_t length : {102u, 107u}) {
    const std::string path = pathOfLength(length);
    const core::SocketDescriptor listener = core::listenAt(path);
    ControlClient client(path);  // connects while the listener waits, unaccepted
  }
  try {
    core::listenAt(pathOfLength(108));
    ADD_FAILURE() << "listened on a path too long for a socket";
  } catch (const base::FileError& failure) {
    EXPECT_THAT(failure.what(), HasSubstr("path longer than 107 bytes"));
  }
}

const std::string kTooMany = R"({"id":null,"ok":false,"error":"too many connections"})";

TEST_F(ControlServerTest, AClientBeyondTheCapIsToldWhyBeforeTheClose) {
  start();
  std::vector<std::unique_ptr<ControlClient>> clients;
  for (std::size_t i = 0; i < core::ControlServerLimits{}.maxConnections; ++i) {
    clients.push_back(std::make_unique<ControlClient>(socketPath()));
    ASSERT_TRUE(clients.back()->ask(R"({"method":"echo"})"));
  }
  ControlClient extra(socketPath());
  extra.send("{\"method\":\"echo\"}\n");
  EXPECT_TRUE(extra.waitForClose());
  EXPECT_EQ(extra.unread(), kTooMany + "\n");

  clients.pop_back();
  EXPECT_TRUE(processEventsUntil(
      [&] { return server.connectionCount() < core::ControlServerLimits{}.maxConnections; }));
  ControlClient next(socketPath());
  EXPECT_EQ(next.ask(R"({"id":1,"method":"echo"})"), R"({"id":1,"ok":true,"result":{}})");
}

// 64 clients that connect and fall silent lock a newcomer out for seconds, not minutes.
TEST_F(ControlServerTest, WithTheUsualLimitsANewcomerWaitsTenSecondsAtMost) {
  start();
  const core::ControlServerLimits usual;
  std::vector<std::unique_ptr<ControlClient>> silent;
  for (std::size_t i = 0; i < usual.maxConnections; ++i) {
    silent.push_back(std::make_unique<ControlClient>(socketPath()));
  }
  ASSERT_TRUE(processEventsUntil([&] { return server.connectionCount() == usual.maxConnections; }));
  const auto fullSince = std::chrono::steady_clock::now();
  {
    ControlClient early(socketPath());
    EXPECT_TRUE(early.waitForClose());
    EXPECT_EQ(early.unread(), kTooMany + "\n") << "refused at once, and told why";
  }
  const auto tenSeconds = std::chrono::seconds(10);
  processEventsUntil([&] { return std::chrono::steady_clock::now() - fullSince > tenSeconds; },
                     tenSeconds + std::chrono::seconds(1));
  ControlClient newcomer(socketPath());
  EXPECT_EQ(newcomer.ask(R"({"id":1,"method":"echo"})"), R"({"id":1,"ok":true,"result":{}})");
}

// A full server closes the connection silent the longest to let a newcomer in, once it
// has been silent beyond the limit; a connection whose request is still being handled is
// never silent.
TEST_F(ControlServerTest, WhenFullTheLongestIdleConnectionGivesItsPlaceUp) {
  struct Case {
    const char* what;
    std::chrono::milliseconds idleLimit;
    bool newcomerServed;
  };
  const Case cases[] = {{"idle beyond the limit", std::chrono::milliseconds(0), true},
                        {"idle within the limit", std::chrono::hours(1), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    *gate_ = false;
    core::ControlServer full{table(), {.maxConnections = 3, .idleLimit = c.idleLimit}};
    start(full);
    ControlClient busy(socketPath());
    busy.send("{\"id\":\"busy\",\"method\":\"slow\"}\n");
    const int started = *slowStarted_;
    ASSERT_TRUE(processEventsUntil([&] { return *slowStarted_ > started; }));
    ControlClient oldest(socketPath());
    ASSERT_TRUE(oldest.ask(R"({"method":"echo"})"));
    ControlClient younger(socketPath());
    ASSERT_TRUE(younger.ask(R"({"method":"echo"})"));
    ASSERT_TRUE(processEventsUntil([&] { return full.connectionCount() == 3; }));

    ControlClient newcomer(socketPath());
    if (c.newcomerServed) {
      EXPECT_EQ(newcomer.ask(R"({"id":1,"method":"echo"})"), R"({"id":1,"ok":true,"result":{}})");
      EXPECT_TRUE(oldest.waitForClose());
      EXPECT_EQ(oldest.unread(), "");
      EXPECT_FALSE(younger.closed());
    } else {
      EXPECT_TRUE(newcomer.waitForClose());
      EXPECT_EQ(newcomer.unread(), kTooMany + "\n");
      EXPECT_FALSE(oldest.closed());
    }
    openGate();
    EXPECT_EQ(busy.readLine(), R"({"id":"busy","ok":true,"result":{}})");
  }
}

// In a child process of user `uid`: connects to `path`, sends a request and reports 0 when
// the server closed the connection without a byte, 1 when it answered, 2 when the child
// could not connect. Only system calls in the child: the parent has threads.
pid_t connectAs(uid_t uid, const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  const pid_t child = ::fork();
  if (child != 0) return child;
  if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(2);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) ::_exit(2);
  const char request[] = "{\"id\":1,\"method\":\"echo\"}\n";
  [[maybe_unused]] ssize_t sent = ::send(fd, request, sizeof(request) - 1, MSG_NOSIGNAL);
  pollfd wait{fd, POLLIN, 0};
  if (::poll(&wait, 1, 10000) != 1) ::_exit(3);
  char byte;
  ::_exit(::recv(fd, &byte, 1, 0) > 0 ? 1 : 0);
}

TEST_F(ControlServerTest, PeersOfAnotherUserAreRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  start();
  // Open the way to the socket, as a careless user might, so only the peer check is left.
  for (fs::path at = folder(); at != fs::path(home.path()).parent_path(); at = at.parent_path()) {
    fs::permissions(at, fs::perms(0755));
  }
  fs::permissions(socketPath(), fs::perms(0666));

  const pid_t child = connectAs(65534, socketPath());
  int status = -1;
  ASSERT_TRUE(processEventsUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  ControlClient own(socketPath());
  EXPECT_EQ(own.ask(R"({"id":1,"method":"echo"})"), R"({"id":1,"ok":true,"result":{}})");
}

}  // namespace
