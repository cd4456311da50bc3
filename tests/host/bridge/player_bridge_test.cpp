#include <algorithm>
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/run_task.h"
#include "tests/host/bridge/player_harness.h"
#include "tests/host/media/media_fixtures.h"

namespace host::testing {
namespace {

using namespace std::chrono_literals;
using media_fixtures::Clip;
using media_fixtures::makeClip;
using media_fixtures::ScratchFolder;

bool anyEnded(const std::vector<PlayerEvent>& events) {
  return std::any_of(events.begin(), events.end(),
                     [](const PlayerEvent& event) { return event.method == "ended"; });
}

class PlayerBridgeTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  PlayerHarness player;
};

TEST_F(PlayerBridgeTest, LoadRefusesArgumentsItCannotRead) {
  const engine::ValueList oneSpan{span(0, 1000)};
  const std::vector<engine::Value> refused = {
      engine::Value(),
      engine::Value("take.mp4"),
      engine::ValueMap{{"segments", oneSpan}},
      engine::ValueMap{{"path", 7}, {"segments", oneSpan}},
      engine::ValueMap{{"path", "take.mp4"}},
      engine::ValueMap{{"path", "take.mp4"}, {"segments", "0-1000"}},
      engine::ValueMap{{"path", "take.mp4"}, {"segments", engine::ValueList{span(0, 1000), 5}}},
  };
  for (const engine::Value& arguments : refused) {
    const PlayerReply reply = player.call("load", arguments);
    EXPECT_EQ(reply.code, "bad_args");
    EXPECT_EQ(reply.message, "load needs path/segments");
  }
}

TEST_F(PlayerBridgeTest, CommandsAnswerNullWithoutAnItemAndUnknownMethodsAreNotImplemented) {
  for (const char* method : {"play", "pause", "stop"}) {
    const PlayerReply reply = player.call(method);
    EXPECT_TRUE(reply.code.empty()) << method;
    EXPECT_TRUE(reply.value.isNull()) << method;
  }
  for (const engine::Value& arguments :
       {engine::Value(), engine::Value(engine::ValueMap{{"ms", 1.5}}), engine::Value("x")}) {
    EXPECT_TRUE(player.call("seek", arguments).code.empty());
  }
  EXPECT_TRUE(player.call("rewind").notImplemented);
  EXPECT_TRUE(player.eventsDuring(300ms).empty());
}

// Positions flow only while playing: not while paused, not after a seek while paused, not
// after "stop"; and they are read in the cut's own timeline.
TEST_F(PlayerBridgeTest, PositionsFlowOnlyWhilePlaying) {
  const auto take = makeClip(folder / "take.mp4", {.seconds = 6});
  ASSERT_TRUE(player.load(take, {span(1000, 5000)}).code.empty());
  EXPECT_TRUE(player.eventsDuring(300ms).empty()) << "a load alone does not start playback";

  player.call("play");
  ASSERT_TRUE(player.waitForEvents(3));
  const auto playing = player.positions();
  EXPECT_TRUE(std::is_sorted(playing.begin(), playing.end()));
  EXPECT_LT(playing.front(), 1000) << "positions count from the start of the cut";

  player.call("pause");
  player.eventsDuring(150ms);  // an event already on its way may still arrive
  EXPECT_TRUE(player.eventsDuring(400ms).empty()) << "paused";

  player.call("seek", engine::ValueMap{{"ms", 1500}});
  EXPECT_TRUE(player.eventsDuring(400ms).empty()) << "seek while paused";

  player.call("play");
  ASSERT_TRUE(player.waitForEvents(1));
  EXPECT_GE(player.positions().back(), 1500);

  player.call("stop");
  player.eventsDuring(150ms);
  const auto afterStop = player.eventsDuring(500ms);
  EXPECT_TRUE(afterStop.empty()) << "stopped";
  EXPECT_FALSE(anyEnded(player.events));
}

// Positions after a seek start where it went: "ms" when it is an integer, else 0.
TEST_F(PlayerBridgeTest, SeekReportsFromTheNewPosition) {
  const auto take = makeClip(folder / "take.mp4", {.seconds = 5});
  ASSERT_TRUE(player.load(take, {span(0, 5000)}).code.empty());
  struct Case {
    engine::Value arguments;
    std::int64_t from;
  };
  const Case cases[] = {
      {engine::ValueMap{{"ms", 1234}}, 1234},
      {engine::Value(), 0},
      {engine::ValueMap{{"ms", 3000.0}}, 0},
      {engine::ValueMap{{"ms", engine::Value::integer(2500)}}, 2500},
      {engine::ValueMap{{"ms", "2500"}}, 0},
  };
  for (const Case& c : cases) {
    player.call("pause");
    player.eventsDuring(150ms);
    player.call("seek", engine::ValueMap{{"ms", 4000}});
    player.call("seek", c.arguments);
    const std::size_t before = player.positions().size();
    player.call("play");
    ASSERT_TRUE(player.waitForEvents(1));
    const std::int64_t first = player.positions().at(before);
    EXPECT_GE(first, c.from);
    EXPECT_LT(first, c.from + 500);
  }
}

TEST_F(PlayerBridgeTest, AOneSecondCutPlaysToItsEndAndStopsThere) {
  const auto take = makeClip(folder / "take.mp4", {.seconds = 5});
  ASSERT_TRUE(player.load(take, {span(2000, 3000)}).code.empty());
  player.call("seek", engine::ValueMap{{"ms", 0}});
  player.call("play");
  ASSERT_TRUE(player.waitForEnded());
  EXPECT_EQ(std::count_if(player.events.begin(), player.events.end(),
                          [](const PlayerEvent& event) { return event.method == "ended"; }),
            1);
  for (std::int64_t ms : player.positions()) EXPECT_LE(ms, 1000);
  EXPECT_TRUE(player.eventsDuring(400ms).empty()) << "the player rests at the end";

  // Moved back, it plays the same item again.
  player.call("seek", engine::ValueMap{{"ms", 500}});
  player.call("play");
  EXPECT_TRUE(player.waitForEvents(1));
}

TEST_F(PlayerBridgeTest, AFailingLoadKeepsThePreviousItem) {
  const auto take = makeClip(folder / "take.mp4", {.seconds = 4});
  ASSERT_TRUE(player.load(take, {span(0, 4000)}).code.empty());

  const auto missing = folder / "missing.mp4";
  const PlayerReply failed = player.load(take, {span(0, 1000), span(0, 1000, missing)});
  EXPECT_EQ(failed.code, "load_failed");
  ASSERT_TRUE(failed.message);
  EXPECT_NE(failed.message->find("missing.mp4"), std::string::npos) << *failed.message;

  player.call("seek", engine::ValueMap{{"ms", 2000}});
  player.call("play");
  ASSERT_TRUE(player.waitForEvents(1));
  EXPECT_GE(player.positions().front(), 2000) << "the 4 s item is still in place";
}

// A cut whose spans reach media that is no regular file is refused before the player core
// is handed a path it would wait on.
TEST_F(PlayerBridgeTest, ALoadOfMediaThatIsNoRegularFileIsRefused) {
  const auto take = makeClip(folder / "take.mp4", {.seconds = 2});
  for (const auto& [what, path] : media_fixtures::hostileMediaPaths(folder.path())) {
    SCOPED_TRACE(what);
    const PlayerReply refused = player.load(take, {span(0, 1000), span(0, 1000, path)});
    EXPECT_EQ(refused.code, "load_failed");
    EXPECT_EQ(refused.message, "Cannot open media file '" + path.string() + "': not a regular file");
  }
}

TEST_F(PlayerBridgeTest, AnEmptyPlanLoadsAnEmptyItem) {
  const auto take = makeClip(folder / "take.mp4", {.seconds = 2});
  ASSERT_TRUE(player.load(take, {span(0, 2000)}).code.empty());
  const PlayerReply reply = player.load(take, {});
  EXPECT_TRUE(reply.code.empty());
  EXPECT_TRUE(reply.value.isNull());
  player.call("play");
  EXPECT_TRUE(player.eventsDuring(400ms).empty());
}

// Two loads in flight: the older one, a hundred files to compose against one, finishes
// its composition last but does not replace the newer one's item.
TEST_F(PlayerBridgeTest, AnOlderLoadFinishingLastDoesNotReplaceTheNewestItem) {
  const auto take = makeClip(folder / "take.mp4", {.seconds = 2});
  // Every copy is probed on its own, so a hundred of them take far longer than one.
  engine::ValueList sixSeconds;
  for (int i = 0; i < 100; ++i) {
    const auto copy = folder / ("copy" + std::to_string(i) + ".mp4");
    std::filesystem::copy_file(take, copy);
    sixSeconds.push_back(span(0, 60, copy));
  }
  auto older = player.send("load", engine::ValueMap{{"path", take.string()}, {"segments", sixSeconds}});
  auto newer = player.send("load", engine::ValueMap{{"path", take.string()},
                                                    {"segments", engine::ValueList{span(0, 1000)}}});
  ASSERT_TRUE(testing_support::processEventsUntil(
      [&] { return newer->has_value() && older->has_value(); }));
  EXPECT_TRUE((*older)->code.empty());
  EXPECT_TRUE((*newer)->code.empty());

  player.call("seek", engine::ValueMap{{"ms", 0}});
  player.call("play");
  ASSERT_TRUE(player.waitForEnded());
  for (std::int64_t ms : player.positions()) EXPECT_LE(ms, 1000);
}

// A take with a second audio track, a clip with one, and a file with sound only: every
// track runs through the whole cut and playback reaches the end.
TEST_F(PlayerBridgeTest, SpansMissingATrackDoNotStallPlayback) {
  const auto take = makeClip(folder / "take.mp4", {.seconds = 2, .tones = {440, 880}});
  const auto clip = makeClip(folder / "clip.mp4", {.seconds = 2, .color = "blue", .tones = {660}});
  const auto voice = makeClip(folder / "voice.m4a", {.seconds = 2, .video = false, .tones = {330}});
  ASSERT_TRUE(player.load(take, {span(0, 1000), span(0, 1000, clip), span(0, 1000, voice),
                                 span(1000, 2000)})
                  .code.empty());
  player.call("play");
  ASSERT_TRUE(player.waitForEnded(8s));
  EXPECT_GE(player.positions().back(), 3500);
}

// A take whose first audio track is silent and whose second carries the sound: what
// reaches the audio output is the mix of both.
TEST(PlayerAudio, EveryAudioTrackOfATakeIsHeard) {
  ScratchFolder folder;
  const auto take = makeClip(folder / "take.mp4", {.seconds = 2, .tones = {0, 880}});
  const auto heard = folder / "heard.wav";
  {
    PlayerHarness player({.audioOutput = "pcm", .extraOptions = {{"ao-pcm-file", heard.string()}}});
    ASSERT_TRUE(player.load(take, {span(0, 1000)}).code.empty());
    player.call("play");
    ASSERT_TRUE(player.waitForEnded());
  }
  const auto samples = media_fixtures::monoSamples(heard);
  EXPECT_GT(media_fixtures::loudness(samples, 0.2, 0.8), 0.05);
}

}  // namespace
}  // namespace host::testing
