// The capture channel's dispatch, argument checks, defaults and error replies, over the
// real codec between the application's channel and the bridge.
#include <future>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/contract/capture_messages.h"
#include "tests/host/bridge/capture_bridge_harness.h"

namespace host::testing {
namespace {

using engine::Value;
using engine::ValueList;
using engine::ValueMap;

class CaptureBridgeTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeWorld> world = std::make_shared<FakeWorld>();
  BridgeHarness harness{fakeServices(world)};
};

// One row of the refusal table: the label names the row when it fails, and message is the exact
// reply text expected.
struct BadArgsCase {
  const char* label;
  const char* method;
  Value arguments;
  std::string_view message;
};

// A valid start; tests derive variants of it with `with` and `without`.
ValueMap startArguments() {
  return {{"kind", "display"}, {"id", 1}, {"mic", true}, {"systemAudio", false},
          {"path", "/tmp/take.mp4"}};
}

// Keys are Values, so the key to drop is wrapped before it is compared; the caller's map is left
// unchanged because it is taken by value.
ValueMap without(ValueMap map, std::string_view key) {
  ValueMap out;
  for (const auto& [k, v] : map) {
    if (!(k == Value(key))) out.set(k, v);
  }
  return out;
}

// set replaces the key if it is already present, so this can change an existing entry as well as
// add a new one.
ValueMap with(ValueMap map, std::string_view key, Value value) {
  map.set(Value(key), std::move(value));
  return map;
}

TEST_F(CaptureBridgeTest, RefusesMissingOrMistypedRequiredArgumentsWithTheMethodsMessage) {
  // An export that is otherwise valid; each export row below breaks exactly one part of it.
  const ValueMap exportArguments{
      {"path", "/t.mp4"}, {"outPath", "/o.mp4"}, {"segments", ValueList{ValueMap{{"inMs", 0}}}}};
  // Types are checked strictly: text "true" is not a boolean, 1100.0 is not an integer, 1 is not a
  // boolean, and a list is not a map. Buckets must be a positive integer, so 0, -4 and "10" are
  // all refused.
  const std::vector<BadArgsCase> cases = {
      {"cameraOverlay without arguments", "cameraOverlay", Value(), messages::kCameraOverlayNeedsOn},
      {"cameraOverlay with on as text", "cameraOverlay", ValueMap{{"on", "true"}},
       messages::kCameraOverlayNeedsOn},
      {"start without path", "start", without(startArguments(), "path"),
       messages::kStartNeedsArguments},
      {"start with id as text", "start", with(startArguments(), "id", "1"),
       messages::kStartNeedsArguments},
      {"start with mic as integer", "start", with(startArguments(), "mic", 1),
       messages::kStartNeedsArguments},
      {"start with a list for arguments", "start", ValueList{"display", 1},
       messages::kStartNeedsArguments},
      {"setWindow without minH", "setWindow", ValueMap{{"w", 1100}, {"h", 740}, {"minW", 900}},
       messages::kSetWindowNeedsArguments},
      {"setWindow with a double", "setWindow",
       ValueMap{{"w", 1100.0}, {"h", 740}, {"minW", 900}, {"minH", 620}},
       messages::kSetWindowNeedsArguments},
      {"transcribe without path", "transcribe", ValueMap{}, messages::kTranscribeNeedsPath},
      {"transcribe with path as integer", "transcribe", ValueMap{{"path", 7}},
       messages::kTranscribeNeedsPath},
      {"sourceThumbnail without id", "sourceThumbnail", ValueMap{{"kind", "display"}},
       messages::kSourceThumbnailNeedsArguments},
      {"thumbnail without atMs", "thumbnail", ValueMap{{"path", "/t.mp4"}},
       messages::kThumbnailNeedsArguments},
      {"export with a non-map segment", "export",
       with(exportArguments, "segments", ValueList{ValueMap{{"inMs", 0}}, "seg"}),
       messages::kExportNeedsArguments},
      {"export with segments as a map", "export", with(exportArguments, "segments", ValueMap{}),
       messages::kExportNeedsArguments},
      {"export without outPath", "export", without(exportArguments, "outPath"),
       messages::kExportNeedsArguments},
      {"audioPeaks with 0 buckets", "audioPeaks", ValueMap{{"path", "/t.mp4"}, {"buckets", 0}},
       messages::kAudioPeaksNeedsArguments},
      {"audioPeaks with negative buckets", "audioPeaks",
       ValueMap{{"path", "/t.mp4"}, {"buckets", -4}}, messages::kAudioPeaksNeedsArguments},
      {"audioPeaks with buckets as text", "audioPeaks",
       ValueMap{{"path", "/t.mp4"}, {"buckets", "10"}}, messages::kAudioPeaksNeedsArguments},
      {"audioPeaks without path", "audioPeaks", ValueMap{{"buckets", 10}},
       messages::kAudioPeaksNeedsArguments},
  };
  for (const auto& c : cases) {
    const Reply reply = harness.call(c.method, c.arguments);
    EXPECT_EQ(reply.code, "bad_args") << c.label;
    EXPECT_EQ(reply.message, std::string(c.message)) << c.label;
  }
  // Nothing else happened.
  EXPECT_TRUE(world->starts.empty());
  EXPECT_EQ(world->bubblesMade, 0);
  EXPECT_FALSE(world->exportAsked || world->peaksAsked || world->thumbnailAsked ||
               world->sourceThumbnailAsked);
}

TEST_F(CaptureBridgeTest, UnknownNamesAndOtherLetterCasesAreNotImplemented) {
  // Method names match case-sensitively, and an empty name is not implemented either.
  for (const char* name : {"Permissions", "START", "unknown", "", "setwindow"}) {
    EXPECT_TRUE(harness.call(name).notImplemented) << name;
  }
  EXPECT_TRUE(harness.call("permissions").code.empty());
}

TEST_F(CaptureBridgeTest, StartReadsOptionalKeysWithTheirDefaults) {
  struct Case {
    const char* label;
    ValueMap extra;
    std::optional<std::string> micDevice;
    std::int64_t maxEdge, fps;
    std::optional<RegionRect> region;
  };
  // Optional keys never cause a refusal: a missing or wrongly typed value falls back to its
  // default, so maxEdge "1080" gives 1920. fps 0 is kept as given. A region needs all four of rx,
  // ry, rw and rh as integers, and negative values pass through unchecked.
  const std::vector<Case> cases = {
      {"nothing optional", {}, std::nullopt, 1920, 30, std::nullopt},
      {"maxEdge as text, fps missing", {{"maxEdge", "1080"}}, std::nullopt, 1920, 30, std::nullopt},
      {"everything given",
       {{"micDevice", "mic-2"}, {"maxEdge", 1280}, {"fps", 0}, {"rx", 10}, {"ry", 20},
        {"rw", 640}, {"rh", 480}},
       "mic-2", 1280, 0, RegionRect{10, 20, 640, 480}},
      {"micDevice not a string, region incomplete",
       {{"micDevice", 3}, {"rx", 10}, {"ry", 20}, {"rw", 640}}, std::nullopt, 1920, 30,
       std::nullopt},
      {"region with a double", {{"rx", 10}, {"ry", 20}, {"rw", 640.0}, {"rh", 480}},
       std::nullopt, 1920, 30, std::nullopt},
      {"negative region taken as it is", {{"rx", -5}, {"ry", -6}, {"rw", 0}, {"rh", -1}},
       std::nullopt, 1920, 30, RegionRect{-5, -6, 0, -1}},
  };
  for (const auto& c : cases) {
    ValueMap arguments = startArguments();
    // The extra keys are laid over the valid base arguments.
    for (const auto& [key, value] : c.extra) arguments.set(key, value);
    ASSERT_TRUE(harness.call("start", arguments).code.empty()) << c.label;
    const StartRequest& asked = world->starts.back();
    EXPECT_EQ(asked.kind, "display") << c.label;
    EXPECT_EQ(asked.id, 1) << c.label;
    EXPECT_TRUE(asked.mic) << c.label;
    EXPECT_FALSE(asked.systemAudio) << c.label;
    EXPECT_EQ(asked.path, "/tmp/take.mp4") << c.label;
    EXPECT_EQ(asked.micDevice, c.micDevice) << c.label;
    EXPECT_EQ(asked.maxEdge, c.maxEdge) << c.label;
    EXPECT_EQ(asked.fps, c.fps) << c.label;
    EXPECT_EQ(asked.region, c.region) << c.label;
    // Stopping after each row keeps the next start from being refused as already recording.
    ASSERT_TRUE(harness.call("stop").code.empty()) << c.label;
  }
}

TEST_F(CaptureBridgeTest, ThumbnailsReadTheirWidthAndRegionWithDefaults) {
  // Without rh there is no region, and a missing maxWidth defaults to 360.
  harness.call("sourceThumbnail", ValueMap{{"kind", "display"}, {"id", 7}, {"rx", 1},
                                           {"ry", 2}, {"rw", 3}});
  ASSERT_TRUE(world->sourceThumbnailAsked);
  EXPECT_EQ(world->sourceThumbnailAsked->maxWidth, 360);
  EXPECT_FALSE(world->sourceThumbnailAsked->region);

  const Reply png = harness.call(
      "sourceThumbnail", ValueMap{{"kind", "region"}, {"id", 7}, {"maxWidth", 200}, {"rx", 1},
                                  {"ry", 2}, {"rw", 640}, {"rh", 480}});
  EXPECT_EQ(png.value, Value(engine::ByteBuffer{0x89, 'P', 'N', 'G'}));
  EXPECT_EQ(world->sourceThumbnailAsked->maxWidth, 200);
  EXPECT_EQ(world->sourceThumbnailAsked->region, (RegionRect{1, 2, 640, 480}));

  // thumbnail's maxWidth defaults to 480 whether it is missing, text or a double. An atMs of
  // 5000000000 does not fit in 32 bits, and it arrives intact.
  for (const Value& maxWidth : {Value(), Value("wide"), Value(2.5)}) {
    ValueMap arguments{{"path", "/t.mp4"}, {"atMs", Value::integer(5000000000LL)}};
    if (!maxWidth.isNull()) arguments.set("maxWidth", maxWidth);
    EXPECT_EQ(harness.call("thumbnail", arguments).value, Value(engine::ByteBuffer{1, 2, 3}));
    EXPECT_EQ(world->thumbnailAsked->maxWidth, 480);
    EXPECT_EQ(world->thumbnailAsked->atMs, 5000000000LL);
  }
}

TEST_F(CaptureBridgeTest, ExportReadsSpansAndLook) {
  const ValueMap look{{"ground", "#1a2b3c"}, {"paddingPx", 40}, {"cornerRadiusPx", 12}};
  // Each segment shows how its keys are read: a missing src becomes none and a missing inMs
  // becomes 0. A non-string src becomes none, text inMs becomes 0, and outMs 7 is kept. The look
  // map is passed through as it is.
  const Reply reply = harness.call(
      "export", ValueMap{{"path", "/take.mp4"},
                         {"outPath", "/cut.mp4"},
                         {"segments", ValueList{ValueMap{{"outMs", 1500}},
                                                ValueMap{{"src", "/other.mp4"}, {"inMs", 200},
                                                         {"outMs", 900}},
                                                ValueMap{{"src", 5}, {"inMs", "x"}, {"outMs", 7}}}},
                         {"look", look}});
  EXPECT_EQ(reply.value, Value("/cut.mp4"));
  ASSERT_TRUE(world->exportAsked);
  EXPECT_EQ(world->exportAsked->path, "/take.mp4");
  EXPECT_THAT(world->exportAsked->segments,
              ::testing::ElementsAre(ExportSpan{std::nullopt, 0, 1500},
                                     ExportSpan{"/other.mp4", 200, 900},
                                     ExportSpan{std::nullopt, 0, 7}));
  EXPECT_EQ(world->exportAsked->look, look);

  // An empty segment list is accepted, and a look that is not a map is dropped.
  harness.call("export", ValueMap{{"path", "/take.mp4"}, {"outPath", "/cut.mp4"},
                                  {"segments", ValueList{}}, {"look", "#ffffff"}});
  EXPECT_TRUE(world->exportAsked->segments.empty());
  EXPECT_FALSE(world->exportAsked->look);
}

TEST_F(CaptureBridgeTest, RepliesCarryTheShapesTheApplicationDecodes) {
  // These world values drive the replies below; the large window id checks that integers make the
  // round trip unchanged.
  world->sources = {{"display", 1, "Display 1 (1280×1024)"}, {"window", 0x3a00007, "xterm"}};
  world->inputs = {{"alsa_input.mic", "Built-in Microphone"}};
  world->words = {{"Hello", 120, 480}};

  EXPECT_EQ(harness.call("permissions").value,
            Value(ValueMap{{"screen", true}, {"mic", false}, {"camera", true}}));
  EXPECT_EQ(harness.call("listSources").value,
            Value(ValueList{
                ValueMap{{"kind", "display"}, {"id", 1}, {"label", "Display 1 (1280×1024)"}},
                ValueMap{{"kind", "window"}, {"id", 0x3a00007}, {"label", "xterm"}}}));
  EXPECT_EQ(harness.call("audioInputs").value,
            Value(ValueList{ValueMap{{"id", "alsa_input.mic"}, {"label", "Built-in Microphone"}}}));
  EXPECT_EQ(harness.call("transcribe", ValueMap{{"path", "/t.mp4"}}).value,
            Value(ValueList{ValueMap{{"text", "Hello"}, {"startMs", 120}, {"endMs", 480}}}));
  EXPECT_EQ(harness.call("audioPeaks", ValueMap{{"path", "/t.mp4"}, {"buckets", 2}}).value,
            Value(ValueList{0.5, 0.5}));
  // The request methods mirror the world's flags, and the fake speech service always grants its
  // permission.
  for (const char* request : {"requestScreenPermission", "requestCameraPermission",
                              "requestSpeechPermission"}) {
    EXPECT_EQ(harness.call(request).value, Value(true)) << request;
  }
  EXPECT_EQ(harness.call("requestMicPermission").value, Value(false));
}

// Failures thrown as std::runtime_error get their row's code plus the exception text, while a
// CaptureError keeps its own code.
TEST_F(CaptureBridgeTest, FailuresAnswerTheirRowsCodeOrTheirOwn) {
  world->exportFailure = "No space left on device";
  Reply reply = harness.call(
      "export", ValueMap{{"path", "/t.mp4"}, {"outPath", "/o.mp4"}, {"segments", ValueList{}}});
  EXPECT_EQ(reply.code, "export_failed");
  EXPECT_EQ(reply.message, "No space left on device");

  world->engageFailure = "Permission denied";
  reply = harness.call("cleanDesktop", ValueMap{{"on", true}});
  EXPECT_EQ(reply.code, "clean_desktop_failed");
  EXPECT_EQ(reply.message, "Permission denied");

  world->speechRefusalCode = "speech_denied";
  reply = harness.call("transcribe", ValueMap{{"path", "/t.mp4"}});
  EXPECT_EQ(reply.code, "speech_denied");
  EXPECT_EQ(reply.message, "refused");
}

// With every slot empty, each method that needs a service answers unavailable with that method's
// message.
TEST(CaptureBridgeWithoutServices, AnswersUnavailableNeverASuccess) {
  BridgeHarness harness{CaptureServices{}};
  const ValueMap peaks{{"path", "/t.mp4"}, {"buckets", 4}};
  for (const auto& [method, arguments] : std::vector<std::pair<const char*, Value>>{
           {"permissions", {}},
           {"requestMicPermission", {}},
           {"listSources", {}},
           {"audioInputs", {}},
           {"start", startArguments()},
           {"cameraOverlay", ValueMap{{"on", true}}},
           {"annotate", ValueMap{{"on", true}}},
           {"cleanDesktop", ValueMap{{"on", false}}},
           {"selectRegion", {}},
           {"transcribe", ValueMap{{"path", "/t.mp4"}}},
           {"thumbnail", ValueMap{{"path", "/t.mp4"}, {"atMs", 0}}},
           {"audioPeaks", peaks},
           {"relaunch", {}},
       }) {
    const Reply reply = harness.call(method, arguments);
    EXPECT_EQ(reply.code, "unavailable") << method;
    EXPECT_EQ(reply.message, messages::serviceUnavailable(method)) << method;
  }
  // Without a recorder nothing is recording; without a window, setWindow has nothing to do.
  EXPECT_EQ(harness.call("stop").code, "not_recording");
  EXPECT_TRUE(harness.call("setWindow", ValueMap{{"w", 1}, {"h", 1}, {"minW", 1}, {"minH", 1}})
                  .code.empty());
}

TEST_F(CaptureBridgeTest, ASlowBackgroundCallIsAnsweredAfterAFastCallMadeLater) {
  std::promise<void> release;
  // The shared future blocks the background thumbnail job until the test releases the promise.
  world->thumbnailWork = [finish = release.get_future().share()] { finish.wait(); };

  auto slow = harness.send("thumbnail", ValueMap{{"path", "/t.mp4"}, {"atMs", 0}});
  auto fast = harness.send("permissions");
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return fast->has_value(); }));
  // The fast call was answered while the slow one was still blocked, so background work does not
  // hold up the main loop.
  EXPECT_FALSE(slow->has_value());

  release.set_value();
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return slow->has_value(); }));
  // completionOrder shows the replies arrived in the opposite order to the calls.
  EXPECT_THAT(harness.completionOrder, ::testing::ElementsAre("permissions", "thumbnail"));
}

TEST_F(CaptureBridgeTest, CallsArrivingAfterTheBridgeIsGoneAreNotServed) {
  // With the bridge gone, nothing handles the channel, so the call is reported as not implemented.
  harness.destroyBridge();
  const Reply reply = harness.call("permissions");
  EXPECT_TRUE(reply.notImplemented);
}

}  // namespace
}  // namespace host::testing
