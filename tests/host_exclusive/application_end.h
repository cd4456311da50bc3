#pragma once

// The application's end of the capture channel, facing a real capture bridge over a real
// messenger pair: it records the host's calls and makes calls of its own.
#include <memory>
#include <string>
#include <vector>

#include "engine/method_channel.h"
#include "host/bridge/capture_bridge.h"
#include "support/app_channel_end.h"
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
  ApplicationEnd()
      : app_(CaptureBridge::kChannelName,
             [this](const engine::MethodCall& call) { hostCalls.push_back(call.method); }) {}
  ~ApplicationEnd() {
    bridge_.reset();
    testing_support::drainEvents();
  }

  // Creates the bridge with `services`, as the main window does at start.
  void startBridge(CaptureServices services) {
    bridge_ = std::make_unique<CaptureBridge>(app_.hostEnd(), nullptr, std::move(services));
  }
  void stopBridge() { bridge_.reset(); }

  // Sends a call and runs the main loop until its answer has come.
  Answer call(const std::string& method, engine::Value arguments = {}) {
    testing_support::ChannelReply reply = app_.call(method, std::move(arguments));
    return Answer{.value = std::move(reply.value),
                  .code = std::move(reply.code),
                  .message = reply.message.value_or("")};
  }

  // Calls of the host that reached the application, in order.
  std::vector<std::string> hostCalls;

 private:
  testing_support::AppChannelEnd app_;
  std::unique_ptr<CaptureBridge> bridge_;
};

}  // namespace host::testing
