/*
 * Builds the application side of a messenger pair for bridge tests. The constructor creates the
 * pair and a method channel on the app end that acknowledges every host call. `send` starts a
 * coroutine that invokes a method and stores its outcome in a shared slot. `call` runs the Qt
 * event loop until that slot fills.
 */
#include "app_channel_end.h"

#include <utility>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "base/async.h"
#include "run_task.h"

namespace testing_support {

AppChannelEnd::AppChannelEnd(const std::string& channelName, HostCallHandler onHostCall,
                             AnsweredHandler onAnswered)
    : onAnswered_(std::move(onAnswered)) {
  auto [host, app] = engine::BinaryMessenger::createPair();
  hostEnd_ = std::move(host);
  appEnd_ = std::move(app);
  // The channel works on appEnd_, which is declared before it and so is destroyed after it.
  channel_ = std::make_unique<engine::MethodChannel>(*appEnd_, channelName);
  handler_ = channel_->setMethodCallHandler(engine::MethodChannel::Handler(
      [onHostCall = std::move(onHostCall)](const engine::MethodCall& call,
                                           engine::MethodResult result) {
        onHostCall(call);
        // Success is sent only after onHostCall returns, so the host's call completes once the
        // test has seen it.
        result.success();
      }));
}

std::shared_ptr<std::optional<ChannelReply>> AppChannelEnd::send(const std::string& method,
                                                                 engine::Value arguments) {
  // Shared so the coroutine can fill the slot even after the caller has dropped its copy.
  auto slot = std::make_shared<std::optional<ChannelReply>>();
  // Values go in as coroutine parameters, which live in the coroutine frame, not as captures; the
  // channel is taken by reference and must outlive the task.
  auto exchange = [](const engine::MethodChannel& channel, std::string method,
                     engine::Value arguments, std::shared_ptr<std::optional<ChannelReply>> slot,
                     AnsweredHandler onAnswered) -> QCoro::Task<void> {
    ChannelReply reply;
    try {
      reply.value = co_await channel.invokeMethod(method, std::move(arguments));
    } catch (const engine::PlatformException& error) {
      reply.code = error.code();
      reply.message = error.message();
    } catch (const engine::MissingPluginException&) {
      reply.notImplemented = true;
    }
    // Runs before the slot fills, so a test polling has_value sees the handler's effects already
    // done.
    if (onAnswered) onAnswered(method);
    *slot = std::move(reply);
  };
  base::spawn(exchange(*channel_, method, std::move(arguments), slot, onAnswered_));
  return slot;
}

ChannelReply AppChannelEnd::call(const std::string& method, engine::Value arguments) {
  auto slot = send(method, std::move(arguments));
  // Waits up to processEventsUntil's default of ten seconds.
  const bool answered = processEventsUntil([&] { return slot->has_value(); });
  EXPECT_TRUE(answered) << method << " was never answered";
  // On time-out the reply is a default one with an empty code, which reads like a success apart
  // from the failed expectation.
  return answered ? std::move(**slot) : ChannelReply{};
}

}  // namespace testing_support
