// The bridge's own windows and the desktop, the program's relaunch, and the host's calls
// to the application.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/contract/capture_messages.h"
#include "tests/host/bridge/capture_bridge_harness.h"

namespace host::testing {
namespace {

using engine::Value;
using engine::ValueMap;

class CaptureBridgeCallsTest : public ::testing::Test {
 protected:
  // The test and the fake services share one world, which records every call the bridge makes and
  // holds the settings the test changes.
  std::shared_ptr<FakeWorld> world = std::make_shared<FakeWorld>();
  // The bridge is created when the fixture is constructed, which is why creation-time calls are
  // already recorded when a test body starts.
  BridgeHarness harness{fakeServices(world)};
};

TEST_F(CaptureBridgeCallsTest, CameraOverlayChecksPermissionAndRebuildsAFailedBubble) {
  // Switching off before any bubble exists still replies with null and builds nothing.
  EXPECT_EQ(harness.call("cameraOverlay", ValueMap{{"on", false}}).value, Value());
  EXPECT_EQ(world->bubblesMade, 0);

  world->camera = false;
  const Reply denied = harness.call("cameraOverlay", ValueMap{{"on", true}});
  // A missing permission is checked before a bubble is built, so none is made.
  EXPECT_EQ(denied.code, "camera_denied");
  EXPECT_EQ(denied.message, std::string(messages::kCameraPermissionNotGranted));
  EXPECT_EQ(world->bubblesMade, 0);

  world->camera = true;
  world->bubbleShowFailure = std::string(messages::kNoCameraFound);
  // A bubble that fails to show produces camera_failed and carries the show failure's text as the
  // message.
  const Reply failed = harness.call("cameraOverlay", ValueMap{{"on", true}});
  EXPECT_EQ(failed.code, "camera_failed");
  EXPECT_EQ(failed.message, std::string(messages::kNoCameraFound));

  EXPECT_EQ(harness.call("cameraOverlay", ValueMap{{"on", true}}).value, Value());
  EXPECT_EQ(harness.call("cameraOverlay", ValueMap{{"on", false}}).value, Value());
  EXPECT_EQ(harness.call("cameraOverlay", ValueMap{{"on", true}}).value, Value());
  // The failed bubble was dropped; the working one is kept across hide and show.
  EXPECT_EQ(world->bubblesMade, 2);
  EXPECT_EQ(world->bubbleShows, 3);
  EXPECT_EQ(world->bubbleHides, 1);
}

TEST_F(CaptureBridgeCallsTest, AnnotateReadsAnythingButTrueAsOff) {
  EXPECT_EQ(harness.call("annotate", ValueMap{{"on", true}}).value, Value());
  EXPECT_EQ(harness.call("annotate", ValueMap{{"on", true}}).value, Value());
  // Turning on twice reuses the overlay and presents it again.
  EXPECT_EQ(world->overlaysMade, 1);
  EXPECT_EQ(world->overlayPresents, 2);

  // Null, an empty map, the text "true" and the number 1 all count as off; only the first actually
  // closes and destroys the overlay.
  for (const Value& off : {Value(), Value(ValueMap{}), Value(ValueMap{{"on", "true"}}),
                           Value(ValueMap{{"on", 1}})}) {
    EXPECT_EQ(harness.call("annotate", off).value, Value());
  }
  EXPECT_EQ(world->overlayCloses, 1);
  EXPECT_EQ(world->overlaysDestroyed, 1);
  // Switching off through a call does not notify the application.
  EXPECT_TRUE(harness.hostCalls.empty());
}

TEST_F(CaptureBridgeCallsTest, EscapeDropsTheOverlayAfterItsHandlerAndTellsTheApplication) {
  harness.call("annotate", ValueMap{{"on", true}});
  world->overlayDismiss();
  // Right after the dismissal the overlay still exists; it is destroyed only once the dismiss
  // handler has returned.
  EXPECT_EQ(world->overlaysDestroyed, 0);
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return !harness.hostCalls.empty(); }));
  EXPECT_THAT(harness.hostCalls, ::testing::ElementsAre("annotateDismissed"));
  EXPECT_EQ(world->overlaysDestroyed, 1);

  // Already dropped: switching off has nothing to close; switching on makes a new one.
  harness.call("annotate", ValueMap{{"on", false}});
  // The overlay was already destroyed, so switching off has nothing to close.
  EXPECT_EQ(world->overlayCloses, 0);
  harness.call("annotate", ValueMap{{"on", true}});
  EXPECT_EQ(world->overlaysMade, 2);
}

TEST_F(CaptureBridgeCallsTest, CleanDesktopIsRestoredAtCreationAndEngagedOnlyForTrue) {
  // Restoring a marked desktop happens during bridge construction, before any call.
  EXPECT_THAT(world->cleanDesktopCalls, ::testing::ElementsAre("restoreIfMarked"));
  for (const Value& off : {Value(), Value(ValueMap{{"on", "true"}}), Value(ValueMap{{"on", false}})}) {
    EXPECT_EQ(harness.call("cleanDesktop", off).value, Value());
  }
  EXPECT_EQ(harness.call("cleanDesktop", ValueMap{{"on", true}}).value, Value());
  // Each of the three off values triggers restore; only boolean true triggers engage.
  EXPECT_THAT(world->cleanDesktopCalls,
              ::testing::ElementsAre("restoreIfMarked", "restore", "restore", "restore", "engage"));
}

TEST_F(CaptureBridgeCallsTest, SelectRegionAnswersWhenThePickEnds) {
  auto picked = harness.send("selectRegion");
  auto cancelled = harness.send("selectRegion");
  ASSERT_TRUE(testing_support::processEventsUntil(
      [&] { return world->pickCompletions.size() == 2; }));
  // The second pick request reuses the first picker and only adds a completion.
  EXPECT_EQ(world->pickersMade, 1);
  EXPECT_FALSE(picked->has_value());

  // Completing in reverse order checks that each reply goes to its own request.
  world->pickCompletions[1](std::nullopt);
  // The PickedRegion fields come back in the reply as displayId, x, y, w and h.
  world->pickCompletions[0](PickedRegion{1, 10, 20, 640, 480});
  ASSERT_TRUE(testing_support::processEventsUntil(
      [&] { return picked->has_value() && cancelled->has_value(); }));
  EXPECT_EQ((*picked)->value,
            Value(ValueMap{{"displayId", 1}, {"x", 10}, {"y", 20}, {"w", 640}, {"h", 480}}));
  // A cancelled pick (nullopt) replies with null, not with an error.
  EXPECT_EQ((*cancelled)->value, Value());
  EXPECT_THAT(harness.completionOrder, ::testing::ElementsAre("selectRegion", "selectRegion"));
}

TEST_F(CaptureBridgeCallsTest, HotKeysAndTheTrayItemCallTheApplication) {
  ASSERT_TRUE(world->hotkeys && world->statusItemActions);
  world->hotkeys->toggle();
  world->hotkeys->pause();
  world->hotkeys->scrap();
  world->statusItemActions->toggle();
  world->statusItemActions->show();  // no window: nothing to show, no call
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return harness.hostCalls.size() == 4; }));
  // Draining events after four calls arrive would reveal a late fifth call from the window-less
  // show.
  testing_support::drainEvents();
  EXPECT_THAT(harness.hostCalls, ::testing::ElementsAre("hotkeyToggle", "hotkeyPause",
                                                        "hotkeyScrap", "hotkeyToggle"));

  // Actions that outlive the bridge do nothing.
  harness.destroyBridge();
  world->hotkeys->toggle();
  world->statusItemActions->show();
  testing_support::drainEvents();
  EXPECT_EQ(harness.hostCalls.size(), 4u);
}

TEST_F(CaptureBridgeCallsTest, RelaunchAnswersBeforeTheProgramQuits) {
  auto reply = harness.send("relaunch");
  bool answeredBeforeQuitting = false;
  // Records whether the relaunch reply had already arrived at the moment of termination.
  world->onTerminate = [&] { answeredBeforeQuitting = reply->has_value(); };
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return world->terminations == 1; }));
  EXPECT_TRUE(answeredBeforeQuitting);
  EXPECT_EQ((*reply)->value, Value());
  // Exactly one successor process was started before this instance ended.
  EXPECT_EQ(world->successorsStarted, 1);
}

}  // namespace
}  // namespace host::testing
