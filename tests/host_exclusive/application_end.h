#pragma once

// The application's end of the capture channel, facing a real capture bridge over a real
// messenger pair: it records the host's calls and makes calls of its own.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/async.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "host/capture_bridge.h"
#include "support/run_task.h"

namespace host::testing {

// What came back for one call: a value, or an error's code and message.
struct Answer {
  engine::Value value;
  std::string code;
  std::string message;
};

class ApplicationEnd {
 public:
  ApplicationEnd() {
    auto [host, app] = engine::BinaryMessenger::createPair();
    hostEnd_ = std::move(host);
    appEnd_ = std::move(app);
    channel_ = std::make_unique<engine::MethodChannel>(*appEnd_, CaptureBridge::kChannelName);
    handler_ = channel_->setMethodCallHandler(engine::MethodChannel::Handler(
        [this](const engine::MethodCall& call, engine::MethodResult result) {
          hostCalls.push_back(call.method);
          result.success();
        }));
  }
  ~ApplicationEnd() {
    bridge_.reset();
    testing_support::drainEvents();
  }

  // Creates the bridge with `services`, as the main window does at start.
  void startBridge(CaptureServices services) {
    bridge_ = std::make_unique<CaptureBridge>(*hostEnd_, nullptr, std::move(services));
  }
  void stopBridge() { bridge_.reset(); }

  // Sends a call and runs the main loop until its answer has come.
  Answer call(const std::string& method, engine::Value arguments = {}) {
    auto answer = std::make_shared<std::optional<Answer>>();
    auto exchange = [](const engine::MethodChannel& channel, std::string method,
                       engine::Value arguments,
                       std::shared_ptr<std::optional<Answer>> answer) -> QCoro::Task<void> {
      Answer received;
      try {
        received.value = co_await channel.invokeMethod(method, std::move(arguments));
      } catch (const engine::PlatformException& error) {
        received.code = error.code();
        received.message = error.message().value_or("");
      }
      *answer = std::move(received);
    };
    base::spawn(exchange(*channel_, method, std::move(arguments), answer));
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return answer->has_value(); }))
        << method << " was never answered";
    return answer->value_or(Answer{});
  }

  // Calls of the host that reached the application, in order.
  std::vector<std::string> hostCalls;

 private:
  std::unique_ptr<engine::BinaryMessenger> hostEnd_;
  std::unique_ptr<engine::BinaryMessenger> appEnd_;
  std::unique_ptr<engine::MethodChannel> channel_;
  engine::Registration handler_;
  std::unique_ptr<CaptureBridge> bridge_;
};

}  // namespace host::testing
