#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "engine/value.h"
#include "support/messenger_pair.h"
#include "support/run_task.h"

// The host's end of one method channel, played by the test over the real engine messenger
// and codec. Calls from the application wait in `pending()` until the test answers them,
// unless a standing reply was set for their method. The test can also call the
// application side, as the host's hot keys and player events do.
namespace testing_support {

class FakeHost {
 public:
  struct Call {
    std::string method;
    engine::Value arguments;
    engine::MethodResult result;
  };

  FakeHost(engine::BinaryMessenger& hostEnd, std::string channelName)
      : channel_(hostEnd, std::move(channelName)) {
    registration_ = channel_.setMethodCallHandler(
        [this](const engine::MethodCall& call, engine::MethodResult result) {
          log_.push_back(call.method);
          if (auto standing = standing_.find(call.method); standing != standing_.end()) {
            result.success(standing->second);
            return;
          }
          pending_.push_back(Call{call.method, call.arguments, std::move(result)});
        });
  }

  // Answers every later call of `method` at once with `value`.
  void replyAlways(const std::string& method, engine::Value value = {}) {
    standing_[method] = std::move(value);
  }
  void stopReplyingAlways(const std::string& method) { standing_.erase(method); }

  // The calls not yet answered, oldest first.
  std::deque<Call>& pending() { return pending_; }

  // Processes events until a call waits, then removes and returns the oldest one. Fails
  // the test (and returns nothing) when none arrives.
  std::optional<Call> nextCall() {
    if (!processEventsUntil([this] { return !pending_.empty(); })) {
      ADD_FAILURE() << "no call reached the fake host on " << channel_.name();
      return std::nullopt;
    }
    Call call = std::move(pending_.front());
    pending_.pop_front();
    return call;
  }

  // Like nextCall, and checks the method name.
  std::optional<Call> expectCall(const std::string& method) {
    auto call = nextCall();
    if (call && call->method != method) {
      ADD_FAILURE() << "expected a call of " << method << ", got " << call->method;
    }
    return call;
  }

  // The names of every call received (answered or not), in arrival order.
  const std::vector<std::string>& log() const { return log_; }

  // Calls the application side as the host does, and waits for its answer.
  engine::Value callApplication(std::string method, engine::Value arguments = {}) {
    return runTask(channel_.invokeMethod(std::move(method), std::move(arguments)));
  }

 private:
  engine::MethodChannel channel_;
  engine::Registration registration_;
  std::map<std::string, engine::Value> standing_;
  std::deque<Call> pending_;
  std::vector<std::string> log_;
};

// The keys of a map argument, in order, for checking argument maps.
inline std::vector<std::string> keysOf(const engine::Value& arguments) {
  std::vector<std::string> keys;
  if (const auto* map = arguments.asMap()) {
    for (const auto& [key, value] : *map) {
      keys.push_back(key.asString() != nullptr ? *key.asString() : toDebugString(key));
    }
  }
  return keys;
}

}  // namespace testing_support
