#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <httplib.h>

// A loopback HTTP server for tests of network clients: it listens on 127.0.0.1 on a free
// port, on a thread of its own, answers every request from a script and records what it
// received. Construct it, point the client at baseUrl(), then read requests().
namespace testing_support {

struct RecordedRequest {
  std::string method;
  std::string target;  // path and query, as sent
  httplib::Headers headers;  // names compare case-insensitively
  std::string body;

  // The first value of header `name`, or "" when absent.
  std::string header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

struct MockResponse {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  // Sends nothing for this long before answering (cut short when the server stops), to
  // show a client's time-out.
  std::chrono::milliseconds stall{0};
};

class MockHttpServer {
 public:
  MockHttpServer() {
    // One request per connection, so no idle keep-alive connection delays stopping.
    server_.set_keep_alive_max_count(1);
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
      answer(request, response);
    };
    const std::string anyPath = ".*";
    server_.Get(anyPath, handler);
    server_.Post(anyPath, handler);
    server_.Put(anyPath, handler);
    server_.Patch(anyPath, handler);
    server_.Delete(anyPath, handler);
    server_.Options(anyPath, handler);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ < 0) throw std::runtime_error("the mock HTTP server cannot bind 127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is ignored until the loop runs, so a server stopped sooner would never end.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  ~MockHttpServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    stopped_.notify_all();
    server_.stop();
    thread_.join();
  }

  MockHttpServer(const MockHttpServer&) = delete;
  MockHttpServer& operator=(const MockHttpServer&) = delete;

  // "http://127.0.0.1:<port>", without a trailing slash.
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }

  // Answers the next requests in the order queued. A request with nothing queued and no
  // handler gets a 599 whose body says so.
  void enqueue(MockResponse response) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(response));
  }

  // Answers every request that finds the queue empty. Runs on a server thread.
  void setHandler(std::function<MockResponse(const RecordedRequest&)> handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
  }

  // Every request received so far, in arrival order.
  std::vector<RecordedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void answer(const httplib::Request& request, httplib::Response& response) {
    RecordedRequest recorded{request.method, request.target, request.headers, request.body};
    MockResponse scripted{.status = 599, .body = "no response scripted", .contentType = "text/plain"};
    std::function<MockResponse(const RecordedRequest&)> handler;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(recorded);
      if (!queue_.empty()) {
        scripted = std::move(queue_.front());
        queue_.pop_front();
      } else {
        handler = handler_;
      }
    }
    if (handler) scripted = handler(recorded);
    if (scripted.stall.count() > 0) {
      std::unique_lock lock(mutex_);
      stopped_.wait_for(lock, scripted.stall, [this] { return stopping_; });
    }
    response.status = scripted.status;
    for (const auto& [name, value] : scripted.headers) response.set_header(name, value);
    response.set_content(scripted.body, scripted.contentType.c_str());
  }

  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;

  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::deque<MockResponse> queue_;
  std::function<MockResponse(const RecordedRequest&)> handler_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace testing_support
