#pragma once

// A player bridge on the host's end of a real messenger pair with a silent audio output,
// the application's channel on the other end recording the host's events, and clips made
// with the ffmpeg command line.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "engine/value.h"
#include "host/bridge/player_bridge.h"
#include "support/app_channel_end.h"

namespace host::testing {

// One event the host sent: "position" with its ms, or "ended".
struct PlayerEvent {
  std::string method;
  std::optional<std::int64_t> ms;
};

using PlayerReply = testing_support::ChannelReply;

class PlayerHarness {
 public:
  explicit PlayerHarness(SharedPlayer::Settings settings = {.audioOutput = "null"});
  ~PlayerHarness();

  // Sends a call and runs the main loop until its reply has come.
  PlayerReply call(const std::string& method, engine::Value arguments = {});
  // Sends a call and returns at once; the reply lands in the slot when it comes.
  std::shared_ptr<std::optional<PlayerReply>> send(const std::string& method,
                                                   engine::Value arguments = {});
  // "load" of `spans` ({inMs, outMs} or {src, inMs, outMs} maps) over `path`.
  PlayerReply load(const std::filesystem::path& path, engine::ValueList spans);

  // Runs the main loop until `count` further events have come (true), or `timeout`.
  bool waitForEvents(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool waitForEnded(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Runs the main loop for `duration` and returns the events that came meanwhile.
  std::vector<PlayerEvent> eventsDuring(std::chrono::milliseconds duration);
  // The "position" values received so far, in order.
  std::vector<std::int64_t> positions() const;

  PlayerBridge& bridge() { return *bridge_; }
  std::vector<PlayerEvent> events;

 private:
  testing_support::AppChannelEnd app_;
  std::unique_ptr<PlayerBridge> bridge_;
};

// A span map of the "segments" list.
engine::Value span(std::int64_t inMs, std::int64_t outMs,
                   std::optional<std::filesystem::path> src = std::nullopt);

}  // namespace host::testing
