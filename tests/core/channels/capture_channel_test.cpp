/*
 * Unit-tests the capture client's wire format against a FakeHost on the capture channel. It covers
 * the arguments each call sends and their key order, how replies are decoded, and how malformed
 * replies, host errors and host-initiated calls are treated. Each helper starts a task, takes the
 * pending call from the fake host, answers it, and only then runs the task, so the task's reply is
 * already waiting.
 */
#include "core/channels/capture_channel.h"

#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "support/run_task.h"
#include "tests/core/fake_host.h"

namespace {

using core::CaptureSource;
using core::MethodChannelCapture;
using core::RegionRect;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using testing::ElementsAre;
using testing_support::FakeHost;
using testing_support::keysOf;
using testing_support::runTask;

// The client under test and the fake host share one messenger pair; window and region are reusable
// sources.
class CaptureChannelTest : public testing::Test {
 protected:
  // Starts `task`, answers the call it makes with `reply`, and returns the task's value.
  template <typename T>
  T answer(QCoro::Task<T> task, Value reply) {
    // A reply is sent only when a call is pending; a task that made none is run without one.
    if (auto call = host.nextCall()) call->result.success(reply);
    return runTask(std::move(task));
  }

  // Starts `task` and returns the arguments of the call it made, answering it with `reply`.
  template <typename T>
  Value argumentsOf(QCoro::Task<T> task, const std::string& method, Value reply = {}) {
    Value arguments;
    // When expectCall yields a call, its arguments are kept and it is answered with reply.
    // Otherwise the null Value is returned.
    if (auto call = host.expectCall(method)) {
      arguments = call->arguments;
      call->result.success(reply);
    }
    // The task runs after being answered, so any decoding failure is thrown from here.
    runTask(std::move(task));
    return arguments;
  }

  // Declared first because the fake host and the client are both built on it.
  testing_support::MessengerPair messengers;
  FakeHost host{*messengers.host, core::kCaptureChannelName};
  MethodChannelCapture client{*messengers.app};
  CaptureSource window{"window", 77, "Terminal", std::nullopt};
  // The factory gives a region source on display 1 with this rectangle.
  CaptureSource region = CaptureSource::region(1, RegionRect{10, 20, 640, 480});
};

// Key order is part of the contract, so keysOf checks it on top of value equality. With no mic
// device the micDevice key is left out; with one it goes between path and maxEdge.
TEST_F(CaptureChannelTest, StartSendsItsKeysInOrder) {
  EXPECT_EQ(argumentsOf(client.start(window, "/m/a.mp4", true, false, 30, 1920, std::nullopt),
                        "start"),
            Value(ValueMap{{"kind", "window"},
                           {"id", 77},
                           {"mic", true},
                           {"systemAudio", false},
                           {"path", "/m/a.mp4"},
                           {"maxEdge", 1920},
                           {"fps", 30}}));
  EXPECT_THAT(keysOf(argumentsOf(client.start(window, "/m/a.mp4", true, true, 30, 1920, "usb-1"),
                                 "start")),
              ElementsAre("kind", "id", "mic", "systemAudio", "path", "micDevice", "maxEdge",
                          "fps"));
  // A mic device is sent even with the mic off. A region adds rx, ry, rw and rh after fps.
  EXPECT_EQ(argumentsOf(client.start(region, "/m/b.mp4", false, false, 60, 1280, "usb-1"),
                        "start"),
            Value(ValueMap{{"kind", "region"},
                           {"id", 1},
                           {"mic", false},
                           {"systemAudio", false},
                           {"path", "/m/b.mp4"},
                           {"micDevice", "usb-1"},
                           {"maxEdge", 1280},
                           {"fps", 60},
                           {"rx", 10},
                           {"ry", 20},
                           {"rw", 640},
                           {"rh", 480}}));
}

TEST_F(CaptureChannelTest, SourceThumbnailSendsTheSourceAndAFixedWidth) {
  CaptureSource display{"display", 3, "Built-in", std::nullopt};
  // The width 360 comes from the client, and the source label is not sent.
  EXPECT_EQ(argumentsOf(client.sourceThumbnail(display), "sourceThumbnail", engine::ByteBuffer{}),
            Value(ValueMap{{"kind", "display"}, {"id", 3}, {"maxWidth", 360}}));
}

TEST_F(CaptureChannelTest, ExportSendsSpansWithTheirOwnMediaOnly) {
  std::vector<core::RenderSpan> plan{{0, 1000}, {500, 2500}};
  core::RenderSources sources{std::nullopt, "/m/other.mp4"};
  const Value withoutLook =
      argumentsOf(client.exportCut("/m/take.mp4", plan, "/m/out.mp4", std::nullopt, sources),
                  "export", "/m/out.mp4");
  // Only a span with its own source carries a src key. A nullopt source leaves the key out rather
  // than sending null.
  EXPECT_EQ(withoutLook,
            Value(ValueMap{{"path", "/m/take.mp4"},
                           {"outPath", "/m/out.mp4"},
                           {"segments", ValueList{ValueMap{{"inMs", 0}, {"outMs", 1000}},
                                                  ValueMap{{"inMs", 500},
                                                           {"outMs", 2500},
                                                           {"src", "/m/other.mp4"}}}}}));
  ValueMap look{{"ground", "#211f1b"}, {"paddingPx", 32}, {"cornerRadiusPx", 12}};
  const Value withLook =
      argumentsOf(client.exportCut("/m/take.mp4", plan, "/m/out.mp4", look, sources), "export",
                  "/m/out.mp4");
  // look comes last and is sent only when given; without it there is no key at all.
  EXPECT_THAT(keysOf(withLook), ElementsAre("path", "outPath", "segments", "look"));
  // The look map must arrive as the same nested value.
  EXPECT_EQ(*withLook.asMap()->find(std::string_view("look")), Value(look));
}

TEST_F(CaptureChannelTest, CallsWithoutArgumentsCarryNone) {
  struct Case {
    std::string method;
    std::function<QCoro::Task<void>()> call;
  };
  const std::vector<Case> cases{
      {"pause", [&] { return client.pause(); }},
      {"resume", [&] { return client.resume(); }},
      {"relaunch", [&] { return client.relaunch(); }},
      {"openScreenRecordingSettings", [&] { return client.openScreenRecordingSettings(); }},
  };
  for (const auto& c : cases) {
    // Argument-less calls send a null Value, not an empty map.
    EXPECT_TRUE(argumentsOf(c.call(), c.method).isNull()) << c.method;
  }
  // Wire method names can differ from the client's: setCleanDesktop sends cleanDesktop, and each
  // flag is wrapped in a map under "on".
  EXPECT_EQ(argumentsOf(client.setCleanDesktop(true), "cleanDesktop"),
            Value(ValueMap{{"on", true}}));
  EXPECT_EQ(argumentsOf(client.setCameraOverlay(false), "cameraOverlay"),
            Value(ValueMap{{"on", false}}));
  EXPECT_EQ(argumentsOf(client.setAnnotate(true), "annotate"), Value(ValueMap{{"on", true}}));
  EXPECT_EQ(argumentsOf(client.setWindow(420, 640, 380, 540), "setWindow"),
            Value(ValueMap{{"w", 420}, {"h", 640}, {"minW", 380}, {"minH", 540}}));
  // Without a width argument, thumbnail sends maxWidth 480.
  EXPECT_EQ(argumentsOf(client.thumbnail("/m/t.mp4", 1500), "thumbnail", engine::ByteBuffer{}),
            Value(ValueMap{{"path", "/m/t.mp4"}, {"atMs", 1500}, {"maxWidth", 480}}));
  EXPECT_EQ(argumentsOf(client.audioPeaks("/m/t.mp4", 300), "audioPeaks", ValueList{}),
            Value(ValueMap{{"path", "/m/t.mp4"}, {"buckets", 300}}));
  EXPECT_EQ(argumentsOf(client.transcribeWords("/m/t.mp4"), "transcribe", ValueList{}),
            Value(ValueMap{{"path", "/m/t.mp4"}}));
}

TEST_F(CaptureChannelTest, DecodesWellFormedReplies) {
  // A missing camera key decodes as false, while a missing mic key is an error (see the malformed
  // cases).
  EXPECT_EQ(answer(client.permissions(), ValueMap{{"screen", true}, {"mic", false}}),
            (core::PermissionState{true, false, false}));
  EXPECT_EQ(answer(client.permissions(),
                   ValueMap{{"screen", false}, {"mic", true}, {"camera", true}}),
            (core::PermissionState{false, true, true}));
  EXPECT_TRUE(answer(client.requestSpeechPermission(), true));
  // Durations are 64-bit: 7,200,000,000 ms is beyond the 32-bit limit of about 2,147,000,000, so
  // it must arrive without truncation.
  EXPECT_EQ(answer(client.stop(), ValueMap{{"path", "/m/a.mp4"},
                                           {"durationMs", Value::integer(7'200'000'000LL)},
                                           {"width", 1920},
                                           {"height", 1080}}),
            (core::RecordingResult{"/m/a.mp4", 7'200'000'000LL, 1920, 1080}));
  EXPECT_THAT(answer(client.listSources(),
                     ValueList{ValueMap{{"kind", "display"}, {"id", 1}, {"label", "Main"}},
                               ValueMap{{"kind", "window"}, {"id", 9}, {"label", "Editor"}}}),
              ElementsAre(CaptureSource{"display", 1, "Main", std::nullopt},
                          CaptureSource{"window", 9, "Editor", std::nullopt}));
  EXPECT_TRUE(answer(client.listSources(), ValueList{}).empty());
  // Peaks accept a list of numbers, with integers widened so that 1 becomes 1.0, and also a
  // Float32List.
  EXPECT_THAT(answer(client.audioPeaks("/m/t.mp4", 2), ValueList{1, 0.25}),
              ElementsAre(1.0, 0.25));
  EXPECT_THAT(answer(client.audioPeaks("/m/t.mp4", 2), engine::Float32List{0.5f}),
              ElementsAre(0.5));
  EXPECT_THAT(answer(client.transcribeWords("/m/t.mp4"),
                     ValueList{ValueMap{{"startMs", 0}, {"endMs", 400}, {"text", "Hello"}}}),
              ElementsAre(core::WordTiming{0, 400, "Hello"}));
  EXPECT_EQ(answer(client.thumbnail("/m/t.mp4", 0), engine::ByteBuffer{0x89, 'P'}),
            (engine::ByteBuffer{0x89, 'P'}));
  // exportCut returns the path the host answers with.
  EXPECT_EQ(answer(client.exportCut("/m/t.mp4", {}, "/m/o.mp4", std::nullopt, {}), "/m/o.mp4"),
            "/m/o.mp4");
  EXPECT_THAT(answer(client.audioInputs(),
                     ValueList{ValueMap{{"id", "usb-1"}, {"label", "USB microphone"}}}),
              ElementsAre(core::AudioInput{"usb-1", "USB microphone"}));
}

TEST_F(CaptureChannelTest, SelectRegionGivesARegionOrNothing) {
  const auto region = answer(
      client.selectRegion(),
      ValueMap{{"x", 10}, {"y", 20}, {"w", 640}, {"h", 480}, {"displayId", 1}});
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(region->kind, "region");
  EXPECT_EQ(region->id, 1);
  // The label is built from width and height, so 640 and 480 give "Region 640×480".
  EXPECT_EQ(region->label, "Region 640\u00d7480");
  EXPECT_EQ(region->rect, (RegionRect{10, 20, 640, 480}));
  // A null reply gives nullopt instead of failing.
  EXPECT_EQ(answer(client.selectRegion(), Value()), std::nullopt);
}

// Every required reply that is null or of the wrong type fails the whole call with the
// runtime's text, and nothing is partly returned.
TEST_F(CaptureChannelTest, MalformedRepliesFailWithTheRuntimesText) {
  // Each message is compared exactly, so decoding must raise base::TypeError with precisely these
  // texts.
  const std::string nullCheck = "Null check operator used on a null value";
  struct Case {
    std::string name;
    std::function<void()> run;
    std::string text;
  };
  // A null top-level reply gives the null-check text. A missing key is a Null cast and a wrong
  // type names its own type. The 1500.0 duration is rejected even though it is whole.
  const std::vector<Case> cases{
      {"null permissions", [&] { answer(client.permissions(), Value()); }, nullCheck},
      {"missing mic", [&] { answer(client.permissions(), ValueMap{{"screen", true}}); },
       "type 'Null' is not a subtype of type 'bool' in type cast"},
      {"string camera",
       [&] {
         answer(client.permissions(),
                ValueMap{{"screen", true}, {"mic", true}, {"camera", "yes"}});
       },
       "type 'String' is not a subtype of type 'bool' in type cast"},
      {"null permission answer", [&] { answer(client.requestMicPermission(), Value()); },
       nullCheck},
      {"null sources", [&] { answer(client.listSources(), Value()); }, nullCheck},
      {"string id",
       [&] {
         answer(client.listSources(),
                ValueList{ValueMap{{"kind", "display"}, {"id", "1"}, {"label", "Main"}}});
       },
       "type 'String' is not a subtype of type 'int' in type cast"},
      {"null stop", [&] { answer(client.stop(), Value()); }, nullCheck},
      {"double duration",
       [&] {
         answer(client.stop(), ValueMap{{"path", "/a.mp4"},
                                        {"durationMs", 1500.0},
                                        {"width", 1},
                                        {"height", 1}});
       },
       "type 'double' is not a subtype of type 'int' in type cast"},
      {"region without displayId",
       [&] { answer(client.selectRegion(), ValueMap{{"x", 0}, {"y", 0}, {"w", 1}, {"h", 1}}); },
       "type 'Null' is not a subtype of type 'int' in type cast"},
      {"null source thumbnail", [&] { answer(client.sourceThumbnail(window), Value()); },
       nullCheck},
      {"null export", [&] {
         answer(client.exportCut("/a.mp4", {}, "/b.mp4", std::nullopt, {}), Value());
       },
       nullCheck},
      {"string peak", [&] { answer(client.audioPeaks("/a.mp4", 1), ValueList{"0.5"}); },
       "type 'String' is not a subtype of type 'num' in type cast"},
      {"word without text",
       [&] {
         answer(client.transcribeWords("/a.mp4"),
                ValueList{ValueMap{{"startMs", 0}, {"endMs", 1}}});
       },
       "type 'Null' is not a subtype of type 'String' in type cast"},
  };
  // Each case must throw base::TypeError; returning normally is recorded as a failure.
  for (const auto& c : cases) {
    try {
      c.run();
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const base::TypeError& failure) {
      EXPECT_EQ(std::string(failure.what()), c.text) << c.name;
    }
  }
}

TEST_F(CaptureChannelTest, HostErrorsReachTheCaller) {
  auto task = client.stop();
  // The error is sent before the task runs, so runTask rethrows it.
  if (auto call = host.nextCall()) call->result.error("not_recording", "Nothing to stop.");
  try {
    runTask(std::move(task));
    ADD_FAILURE() << "no failure";
  } catch (const engine::PlatformException& failure) {
    EXPECT_EQ(failure.code(), "not_recording");
    // what() gives the code and the message followed by two null fields.
    EXPECT_EQ(std::string(failure.what()),
              "PlatformException(not_recording, Nothing to stop., null, null)");
  }
}

TEST_F(CaptureChannelTest, AudioInputsAreNoneForANullReplyAndFailOtherwise) {
  // Only audioInputs treats a null reply as no devices. A host error is still rethrown, and a
  // wrong-typed entry or a non-list reply throws base::Failure.
  EXPECT_TRUE(answer(client.audioInputs(), Value()).empty());
  auto failing = client.audioInputs();
  if (auto call = host.nextCall()) call->result.error("boom", "no devices");
  EXPECT_THROW(runTask(std::move(failing)), engine::PlatformException);
  EXPECT_THROW(answer(client.audioInputs(), ValueList{ValueMap{{"id", 1}}}), base::Failure);
  EXPECT_THROW(answer(client.audioInputs(), "devices"), base::Failure);
}

TEST_F(CaptureChannelTest, HostCallsStartTheirCallbackAndAreAnsweredAtOnce) {
  std::vector<std::string> seen;
  // Nothing installed and nothing set: the call is not implemented.
  EXPECT_THROW(host.callApplication("hotkeyToggle"), engine::MissingPluginException);

  client.setHotkeyHandlers([&] { seen.push_back("toggle"); }, [&] { seen.push_back("pause"); },
                           [&] { seen.push_back("scrap"); });
  // Without a dismissal callback the call does nothing and still succeeds.
  EXPECT_TRUE(host.callApplication("annotateDismissed").isNull());
  client.setOnAnnotateDismissed([&] { seen.push_back("dismissed"); });
  // The unknown somethingElse is also answered with null, and as seen shows, it triggers nothing.
  for (const char* method :
       {"hotkeyToggle", "hotkeyPause", "hotkeyScrap", "annotateDismissed", "somethingElse"}) {
    EXPECT_TRUE(host.callApplication(method).isNull()) << method;
  }
  EXPECT_THAT(seen, ElementsAre("toggle", "pause", "scrap", "dismissed"));

  // A failing callback does not turn the host's call into an error.
  client.setHotkeyHandlers([] { throw base::StateError("busy"); }, {}, {});
  EXPECT_TRUE(host.callApplication("hotkeyToggle").isNull());
  EXPECT_TRUE(host.callApplication("hotkeyPause").isNull());
}

}  // namespace
