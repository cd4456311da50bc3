// The application's player client against the host's player bridge over the real
// messenger and codec, with a silent player and generated clips, so that a method or key
// named differently on one side fails here.
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "core/channels/player_channel.h"
#include "host/bridge/player_bridge.h"
#include "support/messenger_pair.h"
#include "support/run_task.h"
#include "tests/host/media/media_fixtures.h"

namespace {

using namespace std::chrono_literals;
using media_fixtures::makeClip;
using testing_support::processEventsUntil;
using testing_support::runTask;

class PlayerContractTest : public ::testing::Test {
 protected:
  PlayerContractTest() {
    client.setEventHandlers([this](std::int64_t ms) { positions.push_back(ms); },
                            [this] { ++ended; });
  }
  ~PlayerContractTest() override { testing_support::drainEvents(); }

  // Plays from `ms` until the cut's end and gives the positions reported meanwhile.
  std::vector<std::int64_t> playToTheEndFrom(std::int64_t ms) {
    const int endedBefore = ended;
    positions.clear();
    runTask(client.seek(ms));
    runTask(client.play());
    EXPECT_TRUE(processEventsUntil([&] { return ended > endedBefore; }, 20s));
    return positions;
  }

  media_fixtures::ScratchFolder folder;
  testing_support::MessengerPair messengers;
  host::PlayerBridge bridge{*messengers.host, {.audioOutput = "null"}};
  core::MethodChannelPlayer client{*messengers.app};
  std::vector<std::int64_t> positions;
  int ended = 0;
};

TEST_F(PlayerContractTest, ALoadedCutPlaysReportsItsPositionsFromTheSeekAndEnds) {
  const auto take = makeClip(folder / "take.mp4", {.seconds = 3});
  const auto other = makeClip(folder / "other.mp4", {.seconds = 2, .color = "blue"});
  // One span of the take and one of another take: 1.5 s of cut.
  runTask(client.load(take.string(), {{500, 1500}, {0, 500}}, {std::nullopt, other.string()}));

  const std::vector<std::int64_t> fromStart = playToTheEndFrom(0);
  ASSERT_FALSE(fromStart.empty()) << "no position while playing";
  EXPECT_LT(fromStart.front(), 500);
  EXPECT_LE(fromStart.back(), 1500);

  const std::vector<std::int64_t> fromSeek = playToTheEndFrom(1000);
  ASSERT_FALSE(fromSeek.empty()) << "no position while playing";
  EXPECT_GE(fromSeek.front(), 1000) << "the seek's position did not arrive";

  runTask(client.pause());
  runTask(client.stop());
}

}  // namespace
