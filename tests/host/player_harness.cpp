/*
 * Drives a PlayerBridge from the app end of a paired in-process messenger. The constructor
 * installs an app-side method channel whose handler records each call the bridge makes as a
 * PlayerEvent and answers success, then builds the bridge on the host end. send starts a coroutine
 * that invokes a method and stores its value, error or not-implemented mark in a shared slot, and
 * call pumps events until that slot fills. The wait helpers likewise pump events until the
 * recorded events meet a condition or the timeout passes.
 */
#include "player_harness.h"

#include <gtest/gtest.h>

#include "base/async.h"
#include "support/run_task.h"

namespace host::testing {

PlayerHarness::PlayerHarness(SharedPlayer::Settings settings) {
  auto [host, app] = engine::BinaryMessenger::createPair();
  hostEnd_ = std::move(host);
  appEnd_ = std::move(app);
  appChannel_ = std::make_unique<engine::MethodChannel>(*appEnd_, PlayerBridge::kChannelName);
  // The handler is in place before the bridge is built, so calls the bridge makes from its
  // constructor are already recorded.
  appHandler_ = appChannel_->setMethodCallHandler(engine::MethodChannel::Handler(
      [this](const engine::MethodCall& call, engine::MethodResult result) {
        PlayerEvent event{call.method, std::nullopt};
        if (const engine::ValueMap* map = call.arguments.asMap()) {
          // ms stays empty unless the arguments are a map that holds "ms".
          if (const engine::Value* ms = map->find("ms")) event.ms = ms->asInt();
        }
        events.push_back(std::move(event));
        result.success();
      }));
  bridge_ = std::make_unique<PlayerBridge>(*hostEnd_, settings);
}

PlayerHarness::~PlayerHarness() {
  // The bridge goes first, then queued events are run while the channel and event list still
  // exist.
  bridge_.reset();
  testing_support::drainEvents();
}

std::shared_ptr<std::optional<PlayerReply>> PlayerHarness::send(const std::string& method,
                                                                engine::Value arguments) {
  // Shared so the coroutine can fill it after send returns; an empty optional means no reply yet.
  auto slot = std::make_shared<std::optional<PlayerReply>>();
  // The coroutine takes method and arguments by value because it may run after send's own
  // parameters are gone.
  auto exchange = [](const engine::MethodChannel& channel, std::string method,
                     engine::Value arguments,
                     std::shared_ptr<std::optional<PlayerReply>> slot) -> QCoro::Task<void> {
    PlayerReply reply;
    try {
      reply.value = co_await channel.invokeMethod(method, std::move(arguments));
    } catch (const engine::PlatformException& error) {
      reply.code = error.code();
      reply.message = error.message();
    } catch (const engine::MissingPluginException&) {
      reply.notImplemented = true;
    }
    *slot = std::move(reply);
  };
  base::spawn(exchange(*appChannel_, method, std::move(arguments), slot));
  return slot;
}

PlayerReply PlayerHarness::call(const std::string& method, engine::Value arguments) {
  auto slot = send(method, std::move(arguments));
  const bool answered = testing_support::processEventsUntil([&] { return slot->has_value(); });
  EXPECT_TRUE(answered) << method << " was never answered";
  // On timeout the test has already failed, and an empty reply is returned.
  return answered ? std::move(**slot) : PlayerReply{};
}

PlayerReply PlayerHarness::load(const std::filesystem::path& path, engine::ValueList spans) {
  return call("load", engine::ValueMap{{"path", path.string()}, {"segments", std::move(spans)}});
}

bool PlayerHarness::waitForEvents(std::size_t count, std::chrono::milliseconds timeout) {
  // Counts only events from now on: with 3 recorded and count 2, it waits until there are 5.
  const std::size_t target = events.size() + count;
  return testing_support::processEventsUntil([&] { return events.size() >= target; }, timeout);
}

bool PlayerHarness::waitForEnded(std::chrono::milliseconds timeout) {
  auto ended = [&] {
    return std::any_of(events.begin(), events.end(),
                       [](const PlayerEvent& event) { return event.method == "ended"; });
  };
  return testing_support::processEventsUntil(ended, timeout);
}

std::vector<PlayerEvent> PlayerHarness::eventsDuring(std::chrono::milliseconds duration) {
  const std::size_t before = events.size();
  // The condition is never true, so this pumps events for the whole duration.
  testing_support::processEventsUntil([] { return false; }, duration);
  return {events.begin() + static_cast<std::ptrdiff_t>(before), events.end()};
}

std::vector<std::int64_t> PlayerHarness::positions() const {
  std::vector<std::int64_t> found;
  for (const PlayerEvent& event : events) {
    if (event.method == "position" && event.ms) found.push_back(*event.ms);
  }
  return found;
}

engine::Value span(std::int64_t inMs, std::int64_t outMs, std::optional<std::filesystem::path> src) {
  engine::ValueMap map;
  // "src" is only set when a path is given.
  if (src) map.set("src", src->string());
  map.set("inMs", engine::Value::integer(inMs));
  map.set("outMs", engine::Value::integer(outMs));
  return map;
}

}  // namespace host::testing
