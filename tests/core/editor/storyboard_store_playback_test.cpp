/*
 * Tests how StoryboardStore drives the media player over its channel. togglePlay sends "load"
 * (only while the plan is dirty), then "seek" to the playhead and "play", and the player's
 * "position" and "ended" events move the playhead and end playback. The fixture take has two
 * five-second segments, the second from another media file. `answer` replies success to each
 * expected player call in turn, so a test can step through the sequence before runTask finishes
 * the togglePlay task. Other tests check that edits and undo pause and dirty the plan, that an
 * edit made during loading leads to a second load, that player failures become the store's error,
 * and that disposed or replaced stores ignore late replies and events.
 */
#include <memory>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/editor/storyboard_store.h"
#include "support/run_task.h"
#include "tests/core/editor/storyboard_store_fixture.h"

namespace {

using core::StoryboardStore;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using testing::ElementsAre;
using testing_support::runTask;
using testing_support::takeOf;

class StoryboardPlaybackTest : public testing_support::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    auto take = takeOf({{0, 5000}, {5000, 10000}});
    // Giving seg_02 its own source file makes the load plan carry a "src" for that segment only.
    take.segments[1].extra["sourceFile"] = "Other.mp4";
    writeTake(take);
  }

  // Answers the next player call, which must be `method`, and gives its arguments.
  Value answer(const std::string& method) {
    auto call = player.expectCall(method);
    // With no matching call, an empty Value is returned so the caller's comparison fails.
    if (!call) return {};
    Value arguments = call->arguments;
    call->result.success();
    return arguments;
  }

  // Starts playback and answers its load (when `expectLoad`), seek and play.
  void play(const std::shared_ptr<StoryboardStore>& store, bool expectLoad = true) {
    auto task = store->togglePlay();
    // A store whose plan was already loaded and not changed since skips "load" and starts with
    // "seek".
    if (expectLoad) answer("load");
    answer("seek");
    answer("play");
    runTask(std::move(task));
    // ASSERT stops the calling test if playback did not start.
    ASSERT_TRUE(store->playing());
  }

  // Sends the player's events as the host does.
  void position(std::int64_t ms) {
    // Sends a message from the host side of the player channel, as the native player would.
    player.callApplication("position", ValueMap{{"ms", Value::integer(ms)}});
  }
  void ended() { player.callApplication("ended"); }
};

TEST_F(StoryboardPlaybackTest, PlaysTheCutAndFollowsThePlayer) {
  auto store = open();
  store->setPlayhead(1200);
  auto task = store->togglePlay();
  // Each kept segment is sent with its source in and out points; only a segment from other media
  // carries "src".
  EXPECT_EQ(answer("load"),
            Value(ValueMap{{"path", folder() + "/Take.mp4"},
                           {"segments", ValueList{ValueMap{{"inMs", 0}, {"outMs", 5000}},
                                                  ValueMap{{"inMs", 5000},
                                                           {"outMs", 10000},
                                                           {"src", folder() + "/Other.mp4"}}}}}));
  // The seek goes to the playhead on the output timeline, 1200 ms.
  EXPECT_EQ(answer("seek"), Value(ValueMap{{"ms", 1200}}));
  answer("play");
  runTask(std::move(task));
  EXPECT_TRUE(store->playing());
  EXPECT_TRUE(store->playerLoaded());
  // A successful load clears planDirty, which is what lets the later play skip "load".
  EXPECT_FALSE(store->planDirty());

  position(6420);
  // Output 6420 lies in seg_02 (output 5000..10000), so the selection follows the playhead.
  EXPECT_EQ(store->playheadMs(), 6420);
  EXPECT_EQ(store->selectedId(), "seg_02");
  ended();
  EXPECT_FALSE(store->playing());
  // Positions after the end (or a pause) do not move the playhead.
  position(100);
  // After "ended", position events are ignored until playback starts again.
  EXPECT_EQ(store->playheadMs(), 6420);

  // Without a change the plan is not sent again.
  play(store, /*expectLoad=*/false);
  auto pause = store->togglePlay();
  runTask(std::move(pause));
  EXPECT_FALSE(store->playing());

  // Scrubbing a loaded player seeks it to the clamped playhead.
  store->scrubTo(30000);
  // The total is 10000 ms, so scrubbing to 30000 is clamped to the last millisecond, 9999.
  EXPECT_EQ(answer("seek"), Value(ValueMap{{"ms", 9999}}));
  store->stepBy(-999);
  // Stepping back 999 ms from 9999 gives 9000.
  EXPECT_EQ(answer("seek"), Value(ValueMap{{"ms", 9000}}));
}

TEST_F(StoryboardPlaybackTest, AnEditPausesAndTheNextPlayReloads) {
  auto store = open();
  play(store);
  store->setPlayhead(2000);
  // Splitting during playback stops it and marks the plan dirty.
  store->splitHere();
  EXPECT_FALSE(store->playing());
  EXPECT_TRUE(store->planDirty());
  // The pause is sent to the player asynchronously, so the test runs events until "pause" is the
  // last logged call.
  EXPECT_TRUE(testing_support::processEventsUntil(
      [&] { return !player.log().empty() && player.log().back() == "pause"; }));

  auto task = store->togglePlay();
  const Value load = answer("load");
  // The split turned two segments into three, and the new plan is what gets loaded.
  EXPECT_EQ(load.asMap()->find(std::string_view("segments"))->asList()->size(), 3u);
  answer("seek");
  answer("play");
  runTask(std::move(task));
  EXPECT_TRUE(store->playing());

  // Undo pauses too and makes the plan dirty again.
  store->undo();
  EXPECT_FALSE(store->playing());
  EXPECT_TRUE(store->planDirty());
}

// If the plan changes while the first load is pending, the store loads again when that load
// returns, and only then seeks and plays. The seek uses the playhead set during the first load,
// 2500.
TEST_F(StoryboardPlaybackTest, APlanEditedWhileLoadingIsLoadedAgain) {
  auto store = open();
  auto task = store->togglePlay();
  auto firstLoad = player.expectCall("load");
  ASSERT_TRUE(firstLoad);
  store->setPlayhead(2500);
  store->splitHere();
  firstLoad->result.success();

  const Value second = answer("load");
  EXPECT_EQ(second.asMap()->find(std::string_view("segments"))->asList()->size(), 3u);
  EXPECT_EQ(answer("seek"), Value(ValueMap{{"ms", 2500}}));
  answer("play");
  runTask(std::move(task));
  EXPECT_TRUE(store->playing());
  // After the second load the plan is no longer dirty.
  EXPECT_FALSE(store->planDirty());
}

TEST_F(StoryboardPlaybackTest, PlayerFailuresBecomeTheError) {
  auto store = open();
  auto task = store->togglePlay();
  // A failed load sends no seek or play.
  if (auto call = player.expectCall("load")) call->result.error("load_failed", "cannot open");
  runTask(std::move(task));
  EXPECT_FALSE(store->playing());
  EXPECT_FALSE(store->playerLoaded());
  ASSERT_TRUE(store->error().has_value());
  // The host error becomes the store's error as PlatformException text.
  EXPECT_EQ(store->error()->toString(), "PlatformException(load_failed, cannot open, null, null)");
}

TEST_F(StoryboardPlaybackTest, ADisposedStoreIsLeftAloneByPendingCalls) {
  auto store = open();
  int notified = 0;
  store->addListener([&] { ++notified; });
  auto task = store->togglePlay();
  auto load = player.expectCall("load");
  ASSERT_TRUE(load);
  // Disposing while the load is pending makes the store ignore that reply: it stays unloaded and
  // dirty and sends no notification.
  store->disposePlayer();
  load->result.success();
  runTask(std::move(task));
  EXPECT_FALSE(store->playerLoaded());
  EXPECT_TRUE(store->planDirty());
  EXPECT_EQ(notified, 0);
  // Events are drained so the "stop" sent on disposal reaches the log.
  testing_support::drainEvents();
  // The disposed store sent "stop" after its pending "load".
  EXPECT_THAT(player.log(), ElementsAre("load", "stop"));
}

TEST_F(StoryboardPlaybackTest, TheNewestStoreTakesThePlayerEvents) {
  auto first = open();
  play(first);
  // Opening a second store hands the player's events to it, so the first store's playing state and
  // playhead are left unchanged.
  auto second = open();
  ended();
  position(3000);
  EXPECT_TRUE(first->playing());
  EXPECT_EQ(first->playheadMs(), 0);

  // A store that goes away while its call is pending ends that call without harm.
  std::weak_ptr<StoryboardStore> gone = second;
  auto task = second->togglePlay();
  second.reset();
  answer("load");
  answer("seek");
  answer("play");
  runTask(std::move(task));
  EXPECT_TRUE(gone.expired());
}

}  // namespace
