/*
 * Unit-tests the player client's channel messages against a FakeHost: arguments for seek, load and
 * the bare play, pause and stop calls, load errors reaching the caller, and how position and ended
 * events from the host are dispatched. argumentsOf answers each call before running the task.
 * Events go to the client that set handlers most recently, and a malformed position is rejected
 * before any handler runs.
 */
#include "core/channels/player_channel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/run_task.h"
#include "tests/core/fake_host.h"

namespace {

using core::MethodChannelPlayer;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using testing::ElementsAre;
using testing_support::FakeHost;
using testing_support::runTask;

class PlayerChannelTest : public testing::Test {
 protected:
  // Answers with success and no value, since the player's calls return nothing.
  template <typename Task>
  Value argumentsOf(Task task, const std::string& method) {
    Value arguments;
    if (auto call = host.expectCall(method)) {
      arguments = call->arguments;
      call->result.success();
    }
    runTask(std::move(task));
    return arguments;
  }

  testing_support::MessengerPair messengers;
  FakeHost host{*messengers.host, core::kPlayerChannelName};
};

TEST_F(PlayerChannelTest, SendsItsCalls) {
  MethodChannelPlayer player(*messengers.app);
  EXPECT_EQ(argumentsOf(player.seek(1500), "seek"), Value(ValueMap{{"ms", 1500}}));
  // load sends one segment per span. Only the third span has its own source, so only it carries
  // src.
  EXPECT_EQ(argumentsOf(player.load("/m/take.mp4", {{0, 1000}, {1000, 2000}, {0, 500}},
                                    {std::nullopt, std::nullopt, "/m/other.mp4"}),
                        "load"),
            Value(ValueMap{{"path", "/m/take.mp4"},
                           {"segments", ValueList{ValueMap{{"inMs", 0}, {"outMs", 1000}},
                                                  ValueMap{{"inMs", 1000}, {"outMs", 2000}},
                                                  ValueMap{{"inMs", 0},
                                                           {"outMs", 500},
                                                           {"src", "/m/other.mp4"}}}}}));
  const std::vector<std::pair<std::string, std::function<QCoro::Task<void>()>>> bare{
      {"play", [&] { return player.play(); }},
      {"pause", [&] { return player.pause(); }},
      {"stop", [&] { return player.stop(); }},
  };
  for (const auto& [method, call] : bare) {
    // play, pause and stop send null arguments.
    EXPECT_TRUE(argumentsOf(call(), method).isNull()) << method;
  }
}

TEST_F(PlayerChannelTest, LoadFailuresReachTheCaller) {
  MethodChannelPlayer player(*messengers.app);
  auto task = player.load("/m/missing.mp4", {{0, 10}}, {std::nullopt});
  // The error is sent before the task runs and must surface as PlatformException.
  if (auto call = host.nextCall()) call->result.error("load_failed", "cannot open");
  EXPECT_THROW(runTask(std::move(task)), engine::PlatformException);
}

TEST_F(PlayerChannelTest, EventsReachTheNewestClientOnly) {
  std::vector<std::string> seen;
  auto first = std::make_unique<MethodChannelPlayer>(*messengers.app);
  first->setEventHandlers([&](std::int64_t ms) { seen.push_back("first " + std::to_string(ms)); },
                          [&] { seen.push_back("first ended"); });
  EXPECT_TRUE(host.callApplication("position", ValueMap{{"ms", 420}}).isNull());
  EXPECT_TRUE(host.callApplication("ended").isNull());
  // An unknown event such as volume is also answered with null.
  EXPECT_TRUE(host.callApplication("volume", ValueMap{{"level", 1}}).isNull());

  // Setting handlers on a second client takes events over from the first.
  MethodChannelPlayer second(*messengers.app);
  second.setEventHandlers([&](std::int64_t ms) { seen.push_back("second " + std::to_string(ms)); },
                          [&] { seen.push_back("second ended"); });
  host.callApplication("position", ValueMap{{"ms", 900}});
  // The first client going away leaves the newer client's handler in place.
  first.reset();
  host.callApplication("ended");
  // Position arrives as the ms value, so 420 and 900 appear in the handler's text.
  EXPECT_THAT(seen, ElementsAre("first 420", "first ended", "second 900", "second ended"));
}

TEST_F(PlayerChannelTest, AMalformedPositionIsAnErrorAndCallsNothing) {
  MethodChannelPlayer player(*messengers.app);
  int calls = 0;
  player.setEventHandlers([&](std::int64_t) { ++calls; }, [] {});
  // A null value, a bare integer, a fractional ms and a wrong key are each rejected with code
  // "error".
  for (const Value& arguments :
       {Value(), Value(420), Value(ValueMap{{"ms", 4.5}}), Value(ValueMap{{"at", 1}})}) {
    try {
      host.callApplication("position", arguments);
      ADD_FAILURE() << "accepted " << toDebugString(arguments);
    } catch (const engine::PlatformException& failure) {
      EXPECT_EQ(failure.code(), "error");
    }
  }
  // No rejected event reaches the position handler.
  EXPECT_EQ(calls, 0);
}

}  // namespace
