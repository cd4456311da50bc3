/*
 * Drives a PlayerBridge from the application's end of a channel. The constructor installs a
 * handler that turns every call arriving from the host into a PlayerEvent appended to events, then
 * builds the bridge on the host end. call, send and load forward requests. waitForEvents,
 * waitForEnded and eventsDuring run the main loop, and events only grows while that loop runs.
 * positions reduces the recorded events to their ms values.
 */
#include "tests/host/bridge/player_harness.h"

#include "support/run_task.h"

namespace host::testing {

PlayerHarness::PlayerHarness(SharedPlayer::Settings settings)
    : app_(PlayerBridge::kChannelName, [this](const engine::MethodCall& call) {
        PlayerEvent event{call.method, std::nullopt};
        if (const engine::ValueMap* map = call.arguments.asMap()) {
          // Only map arguments are inspected. An event whose arguments are not a map, or carry no
          // "ms", keeps ms empty, and positions() later skips it.
          if (const engine::Value* ms = map->find("ms")) event.ms = ms->asInt();
        }
        events.push_back(std::move(event));
      }) {
  bridge_ = std::make_unique<PlayerBridge>(app_.hostEnd(), settings);
}

PlayerHarness::~PlayerHarness() {
  // The bridge goes first and the loop is drained afterwards, so anything it queued while being
  // torn down is delivered while app_ and events still exist.
  bridge_.reset();
  testing_support::drainEvents();
}

std::shared_ptr<std::optional<PlayerReply>> PlayerHarness::send(const std::string& method,
                                                                engine::Value arguments) {
  return app_.send(method, std::move(arguments));
}

PlayerReply PlayerHarness::call(const std::string& method, engine::Value arguments) {
  return app_.call(method, std::move(arguments));
}

PlayerReply PlayerHarness::load(const std::filesystem::path& path, engine::ValueList spans) {
  return call("load", engine::ValueMap{{"path", path.string()}, {"segments", std::move(spans)}});
}

bool PlayerHarness::waitForEvents(std::size_t count, std::chrono::milliseconds timeout) {
  // The target counts from what is already recorded: with 5 events so far and count 3, it waits
  // until there are 8.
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
  // A predicate that never holds makes the loop run for the full duration. The slice from before
  // is what came meanwhile: 4 events before and 6 after returns the last 2.
  testing_support::processEventsUntil([] { return false; }, duration);
  return {events.begin() + static_cast<std::ptrdiff_t>(before), events.end()};
}

std::vector<std::int64_t> PlayerHarness::positions() const {
  std::vector<std::int64_t> found;
  for (const PlayerEvent& event : events) {
    // Events without an ms are skipped, so the result can be shorter than events.
    if (event.method == "position" && event.ms) found.push_back(*event.ms);
  }
  return found;
}

engine::Value span(std::int64_t inMs, std::int64_t outMs, std::optional<std::filesystem::path> src) {
  engine::ValueMap map;
  // src is written only when given, so a plain span carries just inMs and outMs.
  if (src) map.set("src", src->string());
  // Both bounds are stored as explicit integers through Value::integer.
  map.set("inMs", engine::Value::integer(inMs));
  map.set("outMs", engine::Value::integer(outMs));
  return map;
}

}  // namespace host::testing
