// The control socket under load, beside a baseline measured in the same run: one client
// sending 10 000 "status" requests pipelined on one connection, and 32 clients each asking
// 1 000 times in turn. The baseline is a bare line server on the same kind of socket, one
// thread per connection, that answers every line with a canned reply of the same length
// (no JSON, no event loop): the cost of the transport alone. Prints requests per second,
// the 99th percentile of the latency, and their ratios to the baseline.
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <qcoro/qcorotask.h>

#include "core/channels/capture_channel.h"
#include "core/control/control_methods.h"
#include "core/control/control_server.h"
#include "core/prefs_store.h"
#include "core/recorder/recorder_store.h"
#include "engine/binary_messenger.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPipelined = 10000;
constexpr int kClients = 32;
constexpr int kRequestsPerClient = 1000;

struct Figures {
  double requestsPerSecond = 0;
  double p99Ms = 0;
};

int connectTo(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    std::perror("connect");
    std::exit(1);
  }
  return fd;
}

void sendAll(int fd, const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    const ssize_t count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) std::exit(1);
    sent += static_cast<std::size_t>(count);
  }
}

// Reads until `lines` line feeds have arrived, calling `onLine` at each.
void readLines(int fd, int lines, const std::function<void()>& onLine) {
  char chunk[65536];
  for (int seen = 0; seen < lines;) {
    const ssize_t count = ::recv(fd, chunk, sizeof(chunk), 0);
    if (count <= 0) {
      std::fprintf(stderr, "connection ended after %d replies\n", seen);
      std::exit(1);
    }
    for (ssize_t i = 0; i < count; ++i) {
      if (chunk[i] == '\n') {
        ++seen;
        onLine();
      }
    }
  }
}

std::string statusRequest(int id) {
  return "{\"id\":" + std::to_string(id) + ",\"method\":\"status\"}\n";
}

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double p99(std::vector<double> latencies) {
  std::sort(latencies.begin(), latencies.end());
  return latencies[static_cast<std::size_t>(0.99 * static_cast<double>(latencies.size() - 1))];
}

// One connection: a writer sends every request as fast as the socket takes it, the reader
// takes the replies as they come.
Figures pipelined(const std::string& path) {
  const int fd = connectTo(path);
  std::vector<Clock::time_point> sent(kPipelined);
  std::vector<double> latencies;
  latencies.reserve(kPipelined);
  const Clock::time_point begin = Clock::now();
  std::thread writer([&] {
    for (int i = 0; i < kPipelined; ++i) {
      sent[i] = Clock::now();
      sendAll(fd, statusRequest(i));
    }
  });
  int answered = 0;
  readLines(fd, kPipelined, [&] {
    latencies.push_back(millisecondsBetween(sent[answered], Clock::now()));
    ++answered;
  });
  const double seconds = millisecondsBetween(begin, Clock::now()) / 1000;
  writer.join();
  ::close(fd);
  return {kPipelined / seconds, p99(latencies)};
}

// Every client asks, waits for its reply, and asks again.
Figures concurrent(const std::string& path) {
  std::vector<std::vector<double>> perClient(kClients);
  const Clock::time_point begin = Clock::now();
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      const int fd = connectTo(path);
      for (int i = 0; i < kRequestsPerClient; ++i) {
        const Clock::time_point asked = Clock::now();
        sendAll(fd, statusRequest(i));
        readLines(fd, 1, [] {});
        perClient[c].push_back(millisecondsBetween(asked, Clock::now()));
      }
      ::close(fd);
    });
  }
  for (std::thread& client : clients) client.join();
  const double seconds = millisecondsBetween(begin, Clock::now()) / 1000;
  std::vector<double> latencies;
  for (const auto& some : perClient) latencies.insert(latencies.end(), some.begin(), some.end());
  return {kClients * kRequestsPerClient / seconds, p99(latencies)};
}

// Runs `scenario` on client threads while this thread serves the control socket.
Figures withEventLoop(const std::function<Figures()>& scenario) {
  QEventLoop loop;
  Figures figures;
  std::thread clients([&] {
    figures = scenario();
    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
  });
  loop.exec();
  clients.join();
  return figures;
}

// The baseline: a thread per connection that answers each line with `reply`.
class BareLineServer {
 public:
  BareLineServer(const std::string& path, std::string reply) : reply_(std::move(reply)) {
    ::unlink(path.c_str());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd_, 64) != 0) {
      std::perror("baseline");
      std::exit(1);
    }
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  ~BareLineServer() {
    ::shutdown(fd_, SHUT_RDWR);
    acceptor_.join();
    for (std::thread& connection : connections_) connection.join();
    ::close(fd_);
  }

 private:
  void acceptLoop() {
    for (int client; (client = ::accept(fd_, nullptr, nullptr)) >= 0;) {
      connections_.emplace_back([this, client] { serve(client); });
    }
  }
  void serve(int client) {
    char chunk[16384];
    std::string out;
    for (ssize_t count; (count = ::recv(client, chunk, sizeof(chunk), 0)) > 0;) {
      out.clear();
      for (ssize_t i = 0; i < count; ++i) {
        if (chunk[i] == '\n') out += reply_;
      }
      if (!out.empty()) sendAll(client, out);
    }
    ::close(client);
  }

  std::string reply_;
  int fd_ = -1;
  std::thread acceptor_;
  std::vector<std::thread> connections_;
};

void printRow(const char* measure, double ours, double baseline) {
  std::printf("%-34s %12.1f %12.1f %8.2f\n", measure, ours, baseline, ours / baseline);
}

}  // namespace

int main(int argc, char** argv) {
  std::string home = (fs::temp_directory_path() / "bctl-XXXXXX").string();
  if (::mkdtemp(home.data()) == nullptr) return 1;
  // Every file of the program below that folder, the control socket too.
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  QCoreApplication app(argc, argv);

  // A recorder whose host never answers: "status" only reads the store.
  auto [hostEnd, appEnd] = engine::BinaryMessenger::createPair();
  auto capture = std::make_shared<core::MethodChannelCapture>(*appEnd);
  auto recorder = core::RecorderStore::create(capture, std::make_shared<core::PrefsStore>());
  core::ControlServer server(core::recorderHandlers(recorder));
  const std::string path = QCoro::waitFor(server.start());

  const Figures oursPipelined = withEventLoop([&] { return pipelined(path); });
  const Figures oursConcurrent = withEventLoop([&] { return concurrent(path); });

  const std::string baselinePath = home + "/baseline.sock";
  Figures basePipelined;
  Figures baseConcurrent;
  {
    const std::string reply =
        R"({"id":0,"ok":true,"result":{"phase":"checking","elapsedMs":0,"lastSavedPath":null,"selectedSource":null}})"
        "\n";
    BareLineServer baseline(baselinePath, reply);
    basePipelined = pipelined(baselinePath);
    baseConcurrent = concurrent(baselinePath);
  }

  std::printf("%-34s %12s %12s %8s\n", "measure", "ours", "baseline", "ratio");
  printRow("10000 pipelined, requests/s", oursPipelined.requestsPerSecond,
           basePipelined.requestsPerSecond);
  printRow("10000 pipelined, p99 latency ms", oursPipelined.p99Ms, basePipelined.p99Ms);
  printRow("32 clients x 1000, requests/s", oursConcurrent.requestsPerSecond,
           baseConcurrent.requestsPerSecond);
  printRow("32 clients x 1000, p99 latency ms", oursConcurrent.p99Ms, baseConcurrent.p99Ms);
  fs::remove_all(home);
  return 0;
}
