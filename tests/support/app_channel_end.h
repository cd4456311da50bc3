#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "engine/value.h"

namespace testing_support {

// What came back for one call.
struct ChannelReply {
  engine::Value value;
  std::string code;  // empty for a success
  std::optional<std::string> message;
  bool notImplemented = false;
};

// The application's side of a messenger pair, for tests of a bridge that lives on the host
// side: the host's calls on the channel reach `onHostCall` and are answered with success,
// and calls to the host go out on the same channel.
class AppChannelEnd {
 public:
  using HostCallHandler = std::function<void(const engine::MethodCall& call)>;
  // Told of each call's method when its reply has come, just before the slot fills.
  using AnsweredHandler = std::function<void(const std::string& method)>;

  AppChannelEnd(const std::string& channelName, HostCallHandler onHostCall,
                AnsweredHandler onAnswered = {});
  AppChannelEnd(const AppChannelEnd&) = delete;
  AppChannelEnd& operator=(const AppChannelEnd&) = delete;

  // The end the bridge under test speaks on.
  engine::BinaryMessenger& hostEnd() { return *hostEnd_; }

  // Sends a call and returns at once; the reply lands in the slot when it comes.
  std::shared_ptr<std::optional<ChannelReply>> send(const std::string& method,
                                                    engine::Value arguments = {});
  // Sends a call and runs the main loop until its reply has come; an empty reply, and a
  // failed expectation, when it never does.
  ChannelReply call(const std::string& method, engine::Value arguments = {});

 private:
  std::unique_ptr<engine::BinaryMessenger> hostEnd_;
  std::unique_ptr<engine::BinaryMessenger> appEnd_;
  std::unique_ptr<engine::MethodChannel> channel_;
  engine::Registration handler_;
  AnsweredHandler onAnswered_;
};

}  // namespace testing_support
