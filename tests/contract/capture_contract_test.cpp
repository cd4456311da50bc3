// The application's capture client against the host's capture bridge over the real
// messenger and codec, so that a method or key named differently on one side fails here.
// The host's services are fakes that record what reached them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/channels/capture_channel.h"
#include "host/bridge/capture_bridge.h"
#include "support/messenger_pair.h"
#include "support/run_task.h"
#include "tests/host/bridge/capture_bridge_harness.h"

namespace {

using ::testing::ElementsAre;
using testing_support::processEventsUntil;
using testing_support::runTask;

// Wires the real application client to the real host bridge through a paired messenger. The shared
// FakeWorld holds the canned answers the bridge's fake services give and records the calls that
// reach them.
class CaptureContractTest : public ::testing::Test {
 protected:
  // A destructor body runs before members are destroyed, so events still queued are handled while
  // the bridge and client exist.
  ~CaptureContractTest() override { testing_support::drainEvents(); }

  // Held by shared pointer so that the fake services built from it and the test look at the same
  // world.
  std::shared_ptr<host::testing::FakeWorld> world = std::make_shared<host::testing::FakeWorld>();
  testing_support::MessengerPair messengers;
  // Members initialize in declaration order, so world and messengers exist before the bridge and
  // client are built on them.
  host::CaptureBridge bridge{*messengers.host, nullptr, host::testing::fakeServices(world)};
  core::MethodChannelCapture client{*messengers.app};
};

TEST_F(CaptureContractTest, ARecordingStartsPausesResumesAndStops) {
  const core::CaptureSource display{.kind = "display", .id = 7, .label = "Screen 1"};
  // Arguments are the source, the path, mic on, system audio off, 60 fps, max edge 1280 and mic
  // device usb-1. Each positional argument must land in the same-named field on the host side.
  runTask(client.start(display, "/takes/a.mp4", true, false, 60, 1280, "usb-1"));
  ASSERT_EQ(world->starts.size(), 1u);
  const host::StartRequest& started = world->starts.front();
  EXPECT_EQ(started.kind, "display");
  EXPECT_EQ(started.id, 7);
  EXPECT_TRUE(started.mic);
  EXPECT_FALSE(started.systemAudio);
  EXPECT_EQ(started.path, "/takes/a.mp4");
  EXPECT_EQ(started.micDevice, "usb-1");
  EXPECT_EQ(started.fps, 60);
  EXPECT_EQ(started.maxEdge, 1280);
  // A display source carries no rectangle, so no region reaches the host.
  EXPECT_EQ(started.region, std::nullopt);

  runTask(client.pause());
  runTask(client.resume());
  EXPECT_EQ(world->pauses, 1);
  EXPECT_EQ(world->resumes, 1);
  // Comparing the whole stop result checks that path, duration, width and height all survive the
  // round trip.
  EXPECT_EQ(runTask(client.stop()), (core::RecordingResult{"/takes/a.mp4", 10004, 1920, 1080}));

  // A region source carries its display id plus a rectangle, and the host must receive both. A
  // nullopt mic device must also arrive as nullopt.
  const auto region = core::CaptureSource::region(3, {.x = 10, .y = 20, .w = 640, .h = 480});
  runTask(client.start(region, "/takes/b.mp4", false, true, 30, 1920, std::nullopt));
  ASSERT_EQ(world->starts.size(), 2u);
  EXPECT_EQ(world->starts.back().kind, "region");
  EXPECT_EQ(world->starts.back().id, 3);
  EXPECT_EQ(world->starts.back().micDevice, std::nullopt);
  EXPECT_EQ(world->starts.back().region, (host::RegionRect{10, 20, 640, 480}));
  runTask(client.stop());
}

TEST_F(CaptureContractTest, PermissionsSourcesAndMicrophonesComeBackWhole) {
  world->screen = true;
  world->mic = false;
  world->camera = true;
  // The window label holds a non-ASCII dash, so the text is checked to pass through the codec
  // unchanged.
  world->sources = {{"display", 1, "Screen 1"}, {"window", 42, "Editor — notes.txt"}};
  world->inputs = {{"usb-1", "USB microphone"}, {"built-in", "Built-in microphone"}};

  // The three flags must arrive as screen, mic and camera, in that order.
  EXPECT_EQ(runTask(client.permissions()), (core::PermissionState{true, false, true}));
  EXPECT_TRUE(runTask(client.requestScreenPermission()));
  EXPECT_FALSE(runTask(client.requestMicPermission()));
  EXPECT_TRUE(runTask(client.requestSpeechPermission()));
  // The listed sources come back with no rect, because the host side set none.
  EXPECT_THAT(runTask(client.listSources()),
              ElementsAre(core::CaptureSource{"display", 1, "Screen 1", std::nullopt},
                          core::CaptureSource{"window", 42, "Editor — notes.txt", std::nullopt}));
  EXPECT_THAT(runTask(client.audioInputs()),
              ElementsAre(core::AudioInput{"usb-1", "USB microphone"},
                          core::AudioInput{"built-in", "Built-in microphone"}));
}

TEST_F(CaptureContractTest, ThumbnailsCarryTheirSourceWidthAndRegion) {
  const auto region = core::CaptureSource::region(2, {.x = 5, .y = 6, .w = 300, .h = 200});
  // Byte replies must come back byte for byte.
  EXPECT_EQ(runTask(client.sourceThumbnail(region)), (engine::ByteBuffer{0x89, 'P', 'N', 'G'}));
  ASSERT_TRUE(world->sourceThumbnailAsked);
  EXPECT_EQ(world->sourceThumbnailAsked->kind, "region");
  EXPECT_EQ(world->sourceThumbnailAsked->id, 2);
  // The client fixes the width itself, from kSourceThumbnailWidth; the caller does not choose it.
  EXPECT_EQ(world->sourceThumbnailAsked->maxWidth, core::kSourceThumbnailWidth);
  EXPECT_EQ(world->sourceThumbnailAsked->region, (host::RegionRect{5, 6, 300, 200}));

  // For take thumbnails the caller chooses the time (1500 ms) and the width (240).
  EXPECT_EQ(runTask(client.thumbnail("/takes/a.mp4", 1500, 240)), (engine::ByteBuffer{1, 2, 3}));
  ASSERT_TRUE(world->thumbnailAsked);
  EXPECT_EQ(world->thumbnailAsked->path, "/takes/a.mp4");
  EXPECT_EQ(world->thumbnailAsked->atMs, 1500);
  EXPECT_EQ(world->thumbnailAsked->maxWidth, 240);
}

TEST_F(CaptureContractTest, TranscriptionExportAndPeaksCarryTheirArgumentsAndResults) {
  world->words = {{"hello", 100, 400}, {"there", 450, 900}};
  // These progress values must reach the callback in order, as told below.
  world->progress = {30, 70};
  std::vector<int> told;
  // The host's tuples list the text first, while WordTiming puts start and end first, so a field
  // swapped on either side fails here.
  EXPECT_THAT(runTask(client.transcribeWords("/takes/a.mp4", [&](int p) { told.push_back(p); })),
              ElementsAre(core::WordTiming{100, 400, "hello"},
                          core::WordTiming{450, 900, "there"}));
  EXPECT_THAT(told, ElementsAre(30, 70));

  const engine::ValueMap look{{"ground", "#1f2a44"}, {"paddingPx", 48}, {"cornerRadiusPx", 12}};
  // The first span has no source of its own and the second names another take. The host must see
  // nullopt and then that path, paired with the spans' times.
  EXPECT_EQ(runTask(client.exportCut("/takes/a.mp4", {{0, 1000}, {2000, 2500}}, "/cuts/a.mp4", look,
                                     {std::nullopt, "/takes/b.mp4"})),
            "/cuts/a.mp4");
  ASSERT_TRUE(world->exportAsked);
  EXPECT_EQ(world->exportAsked->path, "/takes/a.mp4");
  EXPECT_EQ(world->exportAsked->outPath, "/cuts/a.mp4");
  // Each ExportSpan joins a segment's source with its in and out times, keeping the caller's
  // order.
  EXPECT_THAT(world->exportAsked->segments,
              ElementsAre(host::ExportSpan{std::nullopt, 0, 1000},
                          host::ExportSpan{"/takes/b.mp4", 2000, 2500}));
  EXPECT_EQ(world->exportAsked->look, look);

  // The expected reply is four values of 0.5, one per requested bucket.
  EXPECT_EQ(runTask(client.audioPeaks("/takes/a.mp4", 4)), (std::vector<double>(4, 0.5)));
  ASSERT_TRUE(world->peaksAsked);
  EXPECT_EQ(world->peaksAsked->path, "/takes/a.mp4");
  EXPECT_EQ(world->peaksAsked->buckets, 4);
}

TEST_F(CaptureContractTest, SwitchesWindowSizesAndRegionPicksReachTheHost) {
  runTask(client.setCameraOverlay(true));
  EXPECT_EQ(world->bubbleShows, 1);
  runTask(client.setAnnotate(true));
  EXPECT_EQ(world->overlayPresents, 1);
  runTask(client.setCleanDesktop(true));
  // Turning the clean desktop on restores any marked state first and then engages, in that order.
  EXPECT_THAT(world->cleanDesktopCalls, ElementsAre("restoreIfMarked", "engage"));
  // Without a window there is nothing to resize, but the arguments are still checked.
  EXPECT_NO_THROW(runTask(client.setWindow(1100, 740, 900, 620)));

  // selectRegion waits for the user's pick, so the task is started and left pending.
  auto picking = client.selectRegion();
  // Events are pumped until the bridge has handed its completion to the fake; before that there is
  // nothing to complete.
  ASSERT_TRUE(processEventsUntil([&] { return world->pickCompletions.size() == 1; }));
  // Completing with display 4 and this rectangle must come back as a region source with the same
  // values.
  world->pickCompletions.front()(host::PickedRegion{4, 10, 20, 640, 480});
  EXPECT_EQ(runTask(std::move(picking)),
            core::CaptureSource::region(4, {.x = 10, .y = 20, .w = 640, .h = 480}));
}

TEST_F(CaptureContractTest, TheSystemAudioStandbyFollowsTheApplication) {
  runTask(client.setSystemAudioStandby(true));
  runTask(client.setSystemAudioStandby(false));
  // Each change of the standby flag reaches the host in order, and a repeated or reversed value is
  // not dropped.
  EXPECT_THAT(world->systemAudioStandby, ElementsAre(true, false));
}

TEST_F(CaptureContractTest, LeftoverPartsAreRecoveredFromTheNamedFolder) {
  // The recovered take's result and its pair of numbers must come back unchanged.
  world->recovered = {{{"/takes/c.mp4", 9000, 1280, 720}, {4000, 5000}}};
  EXPECT_THAT(runTask(client.recoverParts("/takes")),
              ElementsAre(core::RecoveredTake{{"/takes/c.mp4", 9000, 1280, 720}, {4000, 5000}}));
  // The folder argument must reach the host exactly as given.
  EXPECT_EQ(world->recoveryFolder, "/takes");
}

// Fires the host-side triggers directly on the fake; each must land in the client handler set for
// it.
TEST_F(CaptureContractTest, TheHostsCallsReachTheirHandlers) {
  std::vector<std::string> heard;
  client.setHotkeyHandlers([&] { heard.push_back("toggle"); }, [&] { heard.push_back("pause"); },
                           [&] { heard.push_back("scrap"); });
  client.setOnAnnotateDismissed([&] { heard.push_back("annotation closed"); });
  client.setOnRecordingFailed(
      [&](std::string code, std::string message) { heard.push_back(code + ": " + message); });
  client.setOnMicrophoneLost([&] { heard.push_back("microphone lost"); });
  // The host must hold hotkey hooks before the test can fire them.
  ASSERT_TRUE(world->hotkeys);
  world->hotkeys->toggle();
  world->hotkeys->pause();
  world->hotkeys->scrap();
  // Shows the overlay before firing its dismissal.
  runTask(client.setAnnotate(true));
  world->overlayDismiss();
  const core::CaptureSource display{.kind = "display", .id = 7, .label = "Screen 1"};
  // A recording is started so that the end and microphone-lost handlers can be fired.
  runTask(client.start(display, "/takes/a.mp4", true, false, 30, 1920, std::nullopt));
  ASSERT_TRUE(world->endHandler);
  ASSERT_TRUE(world->microphoneLostHandler);
  world->microphoneLostHandler();
  // Each recording end carries a code and a message, which the handler here joins as "code:
  // message".
  world->endHandler({"write_failed", "No space left on device"});
  world->endHandler({"window_closed", "The recorded window closed, so the take ended there."});
  // The host's calls reach the client through the event loop. Events are pumped until all seven
  // have been heard, and their order must match the firing order.
  ASSERT_TRUE(processEventsUntil([&] { return heard.size() == 7; }));
  EXPECT_THAT(heard, ElementsAre("toggle", "pause", "scrap", "annotation closed",
                                 "microphone lost", "write_failed: No space left on device",
                                 "window_closed: The recorded window closed, so the take ended there."));
}

}  // namespace
