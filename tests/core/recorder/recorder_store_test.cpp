/*
 * Tests RecorderStore against a FakeHost that stands in for the capture channel. The fixture
 * supplies `store`, `host`, `home` and helpers. `answer` replies to the next pending host call and
 * returns that call's arguments, `fail` rejects it, and `callsOf` counts calls by method. Each
 * test starts an async store operation, answers the host calls it makes in order, then runs the
 * task to completion with `runTask`. Only then does it check the store's phase, grants, sources,
 * selection and error.
 */
#include "core/recorder/recorder_store.h"

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/core/recorder/recorder_store_fixture.h"

namespace {

using core::CaptureSource;
using core::RegionRect;
using core::UserMessage;
using core::UserMessageCode;
using engine::ByteBuffer;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using testing::ElementsAre;
using testing_support::grants;
using testing_support::runTask;
using testing_support::sourceValue;

// Groups the tests of everything before a recording starts: permissions, source listing and
// selection, thumbnails, camera, annotation and system-audio standby.
class RecorderSetupTest : public testing_support::RecorderStoreTest {};

TEST_F(RecorderSetupTest, InitInstallsTheHostCallHandlersBeforeItsFirstCall) {
  // Dropping the fixture's automatic replies keeps "permissions" unanswered, so the test can look
  // at the store while init is still waiting on the host.
  host.stopReplyingAlways("permissions");
  host.stopReplyingAlways("recoverParts");
  auto task = store->init();
  // The phase switches to checking synchronously inside init, before any host reply arrives.
  EXPECT_EQ(store->phase(), Phase::checking);
  auto permissions = host.expectCall("permissions");
  // Answered by the store's handler, not "not implemented".
  EXPECT_NO_THROW(host.callApplication("hotkeyScrap"));
  EXPECT_NO_THROW(host.callApplication("annotateDismissed"));
  EXPECT_NO_THROW(host.callApplication("recordingFailed"));
  EXPECT_NO_THROW(host.callApplication("microphoneLost"));
  // The flags are screen, microphone and camera in that order, as the expectations below show:
  // screen and camera granted, microphone refused.
  permissions->result.success(grants(true, false, true));
  runTask(std::move(task));
  // Then the leftovers of recordings that never stopped are looked for, without waiting.
  EXPECT_EQ(answer("recoverParts", Value(engine::ValueList{})),
            Value(engine::ValueMap{{"folder", home.recordingsFolder()}}));
  // With screen capture granted, init lists the sources and ends idle; the listing comes from the
  // fixture's reply and the first source becomes the selection.
  EXPECT_EQ(store->phase(), Phase::idle);
  EXPECT_TRUE(store->screenGranted());
  EXPECT_FALSE(store->micGranted());
  EXPECT_TRUE(store->cameraGranted());
  ASSERT_EQ(store->sources().size(), 2u);
  EXPECT_EQ(store->selectedSource(), store->sources().front());
}

TEST_F(RecorderSetupTest, InitFallsBackToNeedsPermission) {
  // One row per way init can end in needsPermission; `error` is the expected rendered message, or
  // none when the screen grant is simply refused.
  struct Case {
    const char* name;
    bool permissionsFail;
    bool screen;
    bool listingFails;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {"screen capture refused", false, false, false, std::nullopt},
      {"permissions fail", true, true, false, "PlatformException(boom, no host, null, null)"},
      {"the listing fails", false, true, true, "PlatformException(list_failed, gone, null, null)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own messengers, host and store, so none of the fixture's automatic
    // replies apply; only prefs and clock are shared.
    testing_support::MessengerPair messengers;
    testing_support::FakeHost host(*messengers.host, core::kCaptureChannelName);
    auto store = core::RecorderStore::create(
        std::make_shared<core::MethodChannelCapture>(*messengers.app), prefs, clock);
    auto task = store->init();
    if (c.permissionsFail) {
      if (auto call = host.expectCall("permissions")) call->result.error("boom", "no host");
    } else if (auto call = host.expectCall("permissions")) {
      call->result.success(grants(c.screen, true, false));
    }
    if (c.listingFails) {
      if (auto call = host.expectCall("listSources")) call->result.error("list_failed", "gone");
    }
    runTask(std::move(task));
    EXPECT_EQ(store->phase(), Phase::needsPermission);
    // Failures are rendered as "PlatformException(code, message, null, null)"; a plain refusal
    // leaves no error.
    EXPECT_EQ(store->error() ? std::optional(store->error()->toString()) : std::nullopt,
              c.error);
    // When screen capture is refused, init stops after the permissions call and never asks for a
    // listing.
    if (!c.screen) {
      EXPECT_THAT(host.log(), ElementsAre("permissions"));
    }
  }
}

TEST_F(RecorderSetupTest, RequestPermissionsListsTheSourcesOnceScreenCaptureIsGranted) {
  // All three permissions refused, so initialise leaves the store in needsPermission, which
  // requestPermissions needs.
  host.replyAlways("permissions", grants(false, false, false));
  initialise();
  ASSERT_EQ(store->phase(), Phase::needsPermission);
  int notified = 0;
  store->addListener([&] { ++notified; });

  // requestPermissions asks for screen capture, then the microphone; the granted screen answer
  // makes it list the sources.
  auto task = store->requestPermissions();
  answer("requestScreenPermission", Value(true));
  answer("requestMicPermission", Value(false));
  runTask(std::move(task));
  EXPECT_EQ(store->phase(), Phase::idle);
  EXPECT_TRUE(store->screenGranted());
  EXPECT_FALSE(store->micGranted());
  EXPECT_EQ(store->sources().size(), 2u);
  // Only a lower bound: the number of notifications per request is not fixed by this test.
  EXPECT_GE(notified, 1);

  // The microphone is switched off first, so the check below shows that a granted request turns it
  // back on.
  store->toggleMic(false);
  auto access = store->requestMicAccess();
  answer("requestMicPermission", Value(true));
  runTask(std::move(access));
  EXPECT_TRUE(store->micGranted());
  EXPECT_TRUE(store->micOn());  // granting switches the microphone back on
}

TEST_F(RecorderSetupTest, RefreshKeepsTheSelectedValueWhileItsKindAndIdAreListed) {
  initialise();
  // The window is selected under a label that differs from the one the listing will report.
  const CaptureSource terminal{"window", 77, "Terminal — old title", std::nullopt};
  store->select(terminal);

  auto listing = [&](ValueList sources) {
    host.replyAlways("listSources", Value(std::move(sources)));
    runTask(store->refreshSources());
  };
  listing({sourceValue("display", 1, "Built-in Display"), sourceValue("window", 77, "Terminal")});
  // A listed source with the same kind ("window") and id (77) keeps the selection as it was, old
  // label included.
  EXPECT_EQ(store->selectedSource(), terminal);  // not the listing's relabelled value
  EXPECT_EQ(store->sources()[1].label, "Terminal");

  // Window 77 is gone, so the selection falls to the first listed source; here it is a display
  // sharing id 77, which shows that matching needs kind as well as id.
  listing({sourceValue("display", 77, "A display with the window's id"),
           sourceValue("window", 12, "Editor")});
  EXPECT_EQ(store->selectedSource()->label, "A display with the window's id");

  store->select(CaptureSource::region(77, RegionRect{0, 0, 640, 480}));
  listing({sourceValue("window", 12, "Editor"), sourceValue("display", 77, "Display")});
  // The region is dropped and the first listed source, window 12, is selected.
  EXPECT_EQ(store->selectedSource()->kind, "window");  // a region never survives a refresh

  // An empty listing clears both the list and the selection.
  listing({});
  EXPECT_EQ(store->selectedSource(), std::nullopt);
  EXPECT_TRUE(store->sources().empty());
}

TEST_F(RecorderSetupTest, PickRegionSelectsTheDraggedRegionOnly) {
  initialise();
  const auto before = store->selectedSource();
  auto cancelled = store->pickRegion();
  // Answering with no value means the user cancelled the drag, so the selection stays as before.
  answer("selectRegion");
  runTask(std::move(cancelled));
  EXPECT_EQ(store->selectedSource(), before);

  auto picked = store->pickRegion();
  answer("selectRegion",
         Value(ValueMap{{"x", 10}, {"y", 20}, {"w", 640}, {"h", 480}, {"displayId", 1}}));
  runTask(std::move(picked));
  EXPECT_EQ(store->selectedSource(), CaptureSource::region(1, RegionRect{10, 20, 640, 480}));
}

TEST_F(RecorderSetupTest, SourceThumbnailsAreCachedByKindAndIdUntilTheNextRefresh) {
  initialise();
  const CaptureSource display{"display", 1, "Built-in Display", std::nullopt};
  const ByteBuffer png{0x89, 'P', 'N', 'G'};

  auto failing = store->sourceThumb(display);
  fail("sourceThumbnail", "thumbnail_failed", "no image");
  // A failed fetch yields no image.
  EXPECT_EQ(runTask(std::move(failing)), std::nullopt);

  auto fetched = store->sourceThumb(display);
  const Value arguments = answer("sourceThumbnail", Value(png));
  EXPECT_EQ(runTask(std::move(fetched)), png);  // the failure was not cached
  // The host is asked by kind and id, with a maxWidth of 360.
  EXPECT_EQ(arguments, Value(ValueMap{{"kind", "display"}, {"id", 1}, {"maxWidth", 360}}));

  // Cached: asked again, and for a second region of one display, nothing reaches the host.
  EXPECT_EQ(runTask(store->sourceThumb(display)), png);
  auto firstRegion = store->sourceThumb(CaptureSource::region(1, RegionRect{0, 0, 64, 48}));
  answer("sourceThumbnail", Value(png));
  runTask(std::move(firstRegion));
  EXPECT_EQ(runTask(store->sourceThumb(CaptureSource::region(1, RegionRect{9, 9, 99, 99}))),
            png);
  // Three calls: the failed one, the display, and the first region. A region is cached apart from
  // its display, but one entry serves every region of that display.
  EXPECT_EQ(callsOf("sourceThumbnail"), 3u);

  // A refresh while an image is on its way: the image is given but not cached.
  auto late = store->sourceThumb(CaptureSource{"window", 77, "Terminal", std::nullopt});
  auto pending = host.expectCall("sourceThumbnail");
  // The refresh runs while the window's image is still pending, emptying the cache before that
  // image arrives.
  runTask(store->refreshSources());
  pending->result.success(Value(png));
  EXPECT_EQ(runTask(std::move(late)), png);
  auto again = store->sourceThumb(display);
  answer("sourceThumbnail", Value(png));
  runTask(std::move(again));
  auto window = store->sourceThumb(CaptureSource{"window", 77, "Terminal", std::nullopt});
  answer("sourceThumbnail", Value(png));
  runTask(std::move(window));
  // Three more calls: the late window image, plus the display and the window again, because the
  // refresh emptied the cache and the late image was not stored.
  EXPECT_EQ(callsOf("sourceThumbnail"), 6u);
}

TEST_F(RecorderSetupTest, CameraAsksForPermissionOnlyWhenSwitchingOnWithoutIt) {
  initialise();  // camera not granted

  auto refused = store->toggleCamera(true);
  answer("requestCameraPermission", Value(false));
  runTask(std::move(refused));
  // A refused camera permission sets cameraDenied, leaves the camera off and never opens the
  // overlay.
  EXPECT_EQ(store->error(), UserMessage(UserMessageCode::cameraDenied));
  EXPECT_FALSE(store->cameraOn());
  EXPECT_EQ(callsOf("cameraOverlay"), 0u);

  auto granted = store->toggleCamera(true);
  answer("requestCameraPermission", Value(true));
  // The overlay is asked for only after the permission is granted.
  EXPECT_EQ(answer("cameraOverlay"), Value(ValueMap{{"on", true}}));
  runTask(std::move(granted));
  EXPECT_EQ(store->error(), std::nullopt);  // cleared by the new attempt
  EXPECT_TRUE(store->cameraOn());

  auto failing = store->toggleCamera(false);
  fail("cameraOverlay", "overlay_failed", "no window");
  runTask(std::move(failing));
  // A failed overlay call leaves the camera state unchanged and stores the host's error.
  EXPECT_TRUE(store->cameraOn());
  EXPECT_EQ(store->error()->toString(), "PlatformException(overlay_failed, no window, null, null)");

  auto off = store->toggleCamera(false);
  EXPECT_EQ(answer("cameraOverlay"), Value(ValueMap{{"on", false}}));
  runTask(std::move(off));
  EXPECT_FALSE(store->cameraOn());
  // Two permission requests in total: switching off never asks again.
  EXPECT_EQ(callsOf("requestCameraPermission"), 2u);
}

TEST_F(RecorderSetupTest, AnnotationFollowsTheOverlayAndItsDismissal) {
  initialise();
  auto on = store->toggleAnnotate(true);
  EXPECT_EQ(answer("annotate"), Value(ValueMap{{"on", true}}));
  runTask(std::move(on));
  EXPECT_TRUE(store->annotating());

  // The host dismisses the overlay on its own; the store's handler clears the flag synchronously.
  host.callApplication("annotateDismissed");
  EXPECT_FALSE(store->annotating());

  auto failing = store->toggleAnnotate(true);
  fail("annotate", "annotate_failed", "no screen");
  runTask(std::move(failing));
  // A failed overlay request leaves annotation off and records the error.
  EXPECT_FALSE(store->annotating());
  EXPECT_EQ(store->error()->toString(), "PlatformException(annotate_failed, no screen, null, null)");

  auto retried = store->toggleAnnotate(true);
  answer("annotate");
  runTask(std::move(retried));
  EXPECT_TRUE(store->annotating());
  EXPECT_NE(store->error(), std::nullopt);  // a later success does not clear the error
}

// The host listens to the system audio ahead of a recording only while the palette shows a
// source with system audio on, and hears of each change once.
TEST_F(RecorderSetupTest, SystemAudioIsListenedToWhileThePaletteShowsASourceWithItOn) {
  // An empty listing makes the refresh at the end drop the selection.
  host.replyAlways("listSources", Value(ValueList{}));
  initialise();
  const auto standby = [&](bool on) {
    EXPECT_EQ(answer("systemAudioStandby"), Value(ValueMap{{"on", on}})) << "on " << on;
    // Events queued by the store are processed before the next step.
    testing_support::drainEvents();
  };
  // With nothing selected, showing the palette sends no standby call.
  store->setPaletteShown(true);  // nothing to record yet
  store->select(CaptureSource{.kind = "display", .id = 1, .label = "Built-in Display"});
  standby(true);
  // Showing the palette again changes nothing, so no second call is sent.
  store->setPaletteShown(true);
  store->toggleSystemAudio(false);
  standby(false);
  store->toggleSystemAudio(true);
  standby(true);
  store->setPaletteShown(false);
  standby(false);
  // While the palette is hidden, toggling system audio sends nothing; only showing it again
  // reports the on state.
  store->toggleSystemAudio(false);
  store->toggleSystemAudio(true);
  store->setPaletteShown(true);
  standby(true);
  runTask(store->refreshSources());  // lists nothing: no source is selected any more
  standby(false);
  // No unanswered host calls remain, so every change was reported exactly once.
  EXPECT_TRUE(host.pending().empty());
}

}  // namespace
