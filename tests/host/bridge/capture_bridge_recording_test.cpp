// The recording rows: one recording at a time, the bridge's hold on it, and the tray item
// following what the host was told.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/contract/capture_messages.h"
#include "tests/host/bridge/capture_bridge_harness.h"

namespace host::testing {
namespace {

using engine::Value;
using engine::ValueMap;

class CaptureBridgeRecordingTest : public ::testing::Test {
 protected:
  // Each test gets a fresh world. The harness is declared after it, so fakeServices receives an
  // already-built world.
  std::shared_ptr<FakeWorld> world = std::make_shared<FakeWorld>();
  BridgeHarness harness{fakeServices(world)};

  // A window take with the microphone off and system audio on; the fake stop echoes this path back
  // in its result.
  static ValueMap startArguments() {
    return {{"kind", "window"}, {"id", 42}, {"mic", false}, {"systemAudio", true},
            {"path", "/home/u/Videos/Brevanta/take.mp4"}};
  }
  // The label names which call produced the failing reply.
  void expectNotRecording(const Reply& reply, const char* what) {
    EXPECT_EQ(reply.code, "not_recording") << what;
    EXPECT_EQ(reply.message, std::string(messages::kNoRecordingRunning)) << what;
  }
};

TEST_F(CaptureBridgeRecordingTest, StartThenStopAnswersTheTakeAndSwitchesTheTrayItem) {
  // A successful start replies with a null value and switches the tray item on exactly once.
  EXPECT_EQ(harness.call("start", startArguments()).value, Value());
  EXPECT_THAT(world->statusItemRecording, ::testing::ElementsAre(true));

  const Reply stopped = harness.call("stop");
  EXPECT_EQ(stopped.value, Value(ValueMap{{"path", "/home/u/Videos/Brevanta/take.mp4"},
                                          {"durationMs", 10004},
                                          {"width", 1920},
                                          {"height", 1080}}));
  // The tray item is switched off again, and a live count of 0 shows the bridge has dropped the
  // recording.
  EXPECT_THAT(world->statusItemRecording, ::testing::ElementsAre(true, false));
  EXPECT_EQ(world->liveRecordings, 0);
  expectNotRecording(harness.call("stop"), "second stop");
}

TEST_F(CaptureBridgeRecordingTest, WithoutARecordingPauseResumeAndStopAnswerNotRecording) {
  for (const char* method : {"pause", "resume", "stop"}) {
    expectNotRecording(harness.call(method), method);
  }
  // None of the refused calls reached a recording.
  EXPECT_EQ(world->pauses + world->resumes + world->stops, 0);
}

TEST_F(CaptureBridgeRecordingTest, ASecondStartIsRefusedAlsoWhileTheFirstIsBeingSetUp) {
  Gate setUp;
  // The gate holds the first start suspended inside the fake recorder; draining the events leaves
  // its reply still missing.
  world->startGate = &setUp;
  auto first = harness.send("start", startArguments());
  testing_support::drainEvents();
  ASSERT_FALSE(first->has_value());

  // A second start is refused even while the first has not finished setting up.
  const Reply second = harness.call("start", startArguments());
  EXPECT_EQ(second.code, "start_failed");
  EXPECT_EQ(second.message, std::string(messages::kRecordingAlreadyRunning));
  // The bridge holds no recording until the start has succeeded.
  expectNotRecording(harness.call("pause"), "pause during set-up");
  expectNotRecording(harness.call("stop"), "stop during set-up");

  // Opening the gate posts the suspended start's resumption, so the main loop has to run before
  // the reply arrives.
  setUp.open();
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return first->has_value(); }));
  EXPECT_TRUE((*first)->code.empty());
  // A start is still refused once a recording is running, and a starts size of 1 shows that
  // neither refusal reached the recorder.
  EXPECT_EQ(harness.call("start", startArguments()).code, "start_failed");
  EXPECT_EQ(world->starts.size(), 1u);
  EXPECT_EQ(harness.call("pause").value, Value());
}

TEST_F(CaptureBridgeRecordingTest, AFailedStartKeepsNothingAndLeavesTheTrayItemAlone) {
  // The recorder's failure message passes through unchanged as the reply message.
  world->startFailure = std::string(messages::kDisplayNoLongerAvailable);
  const Reply failed = harness.call("start", startArguments());
  EXPECT_EQ(failed.code, "start_failed");
  EXPECT_EQ(failed.message, std::string(messages::kDisplayNoLongerAvailable));
  // The tray item is never switched on for a start that fails.
  EXPECT_TRUE(world->statusItemRecording.empty());
  expectNotRecording(harness.call("stop"), "stop after a failed start");

  // Once the failure is cleared, a start succeeds, so the failed start left nothing behind that
  // would block it.
  world->startFailure.reset();
  EXPECT_TRUE(harness.call("start", startArguments()).code.empty());
}

TEST_F(CaptureBridgeRecordingTest, AFailedStopStillEndsTheBridgesHoldOnTheRecording) {
  harness.call("start", startArguments());
  // Even when stop throws, the tray item is switched off and the recording is released, so a
  // second stop answers not_recording.
  world->stopFailure = std::string(messages::kRecordingFileNotWritten);
  const Reply failed = harness.call("stop");
  EXPECT_EQ(failed.code, "stop_failed");
  EXPECT_EQ(failed.message, std::string(messages::kRecordingFileNotWritten));
  EXPECT_THAT(world->statusItemRecording, ::testing::ElementsAre(true, false));
  expectNotRecording(harness.call("stop"), "stop after a failed stop");
  EXPECT_EQ(world->liveRecordings, 0);
}

TEST_F(CaptureBridgeRecordingTest, PauseAndResumeReachTheRunningRecording) {
  harness.call("start", startArguments());
  EXPECT_EQ(harness.call("pause").value, Value());
  EXPECT_EQ(harness.call("resume").value, Value());
  EXPECT_EQ(world->pauses, 1);
  EXPECT_EQ(world->resumes, 1);
}

// Like "annotate" and "cleanDesktop": only the boolean true switches it on.
TEST_F(CaptureBridgeRecordingTest, TheSystemAudioStandbyIsOnOnlyForTrue) {
  // Four calls: boolean true, the text "true", no arguments, and false. Each call still reaches
  // the recorder, and only the first one turns standby on.
  for (const Value& arguments : {Value(ValueMap{{"on", true}}), Value(ValueMap{{"on", "true"}}),
                                 Value(), Value(ValueMap{{"on", false}})}) {
    EXPECT_EQ(harness.call("systemAudioStandby", arguments).value, Value());
  }
  EXPECT_EQ(world->systemAudioStandby, (std::vector<bool>{true, false, false, false}));
}

TEST_F(CaptureBridgeRecordingTest, RecoverPartsNeedsAFolder) {
  // A folder given as an integer is refused, and recoveryFolder staying empty shows the recorder
  // was never asked.
  const Reply refused = harness.call("recoverParts", ValueMap{{"folder", 7}});
  EXPECT_EQ(refused.code, "bad_args");
  EXPECT_EQ(refused.message, "recoverParts needs folder");
  EXPECT_FALSE(world->recoveryFolder);
}

TEST_F(CaptureBridgeRecordingTest, AStopDuringAPendingPauseAnswersBoth) {
  harness.call("start", startArguments());
  // The fake pause suspends, so this stop is sent while the pause is still pending; both must
  // succeed and the recording must be destroyed.
  auto paused = harness.send("pause");
  auto stopped = harness.send("stop");
  ASSERT_TRUE(testing_support::processEventsUntil(
      [&] { return paused->has_value() && stopped->has_value(); }));
  EXPECT_TRUE((*paused)->code.empty());
  EXPECT_TRUE((*stopped)->code.empty());
  EXPECT_EQ(world->liveRecordings, 0);
}

}  // namespace
}  // namespace host::testing
