// Method calls between the two ends over real bytes: answers, channel errors, the
// not-implemented and dropped cases, and both handler styles.
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "engine/method_channel.h"
#include "engine/threads.h"
#include "support/log_capture.h"
#include "support/run_task.h"

namespace engine {
namespace {

using testing_support::drainEvents;
using testing_support::processEventsUntil;
using testing_support::runTask;

// This name reappears inside the expected MissingPluginException texts.
constexpr const char* kChannel = "test/channel";

// What a call ended with: its value, or the text of its failure.
std::string outcomeOf(QCoro::Task<Value> task) {
  // Flattens a call to one comparable string. Any exception type other than these two propagates
  // and fails the test.
  try {
    return "value " + toDebugString(runTask(std::move(task)));
  } catch (const PlatformException& failure) {
    return failure.what();
  } catch (const MissingPluginException& failure) {
    return failure.what();
  }
}

// Both ends come from createPair, so a call sent through one arrives at the other.
class MethodChannelTest : public testing::Test {
 protected:
  // ends is declared before the references and channels because they dereference it when they are
  // constructed. Reverse destruction then removes the channels before the messengers.
  std::pair<std::unique_ptr<BinaryMessenger>, std::unique_ptr<BinaryMessenger>> ends =
      BinaryMessenger::createPair();
  std::unique_ptr<BinaryMessenger>& hostMessenger = ends.first;
  std::unique_ptr<BinaryMessenger>& appMessenger = ends.second;
  MethodChannel host{*hostMessenger, kChannel};
  MethodChannel app{*appMessenger, kChannel};
};

TEST_F(MethodChannelTest, CallTravelsAsTheCodecsBytesAndTheReplyComesBack) {
  Bytes received;
  // A raw handler sees the call exactly as the codec encoded it. The reply is a hand-written
  // success envelope carrying int32 42.
  auto registration =
      hostMessenger->setMessageHandler(kChannel, [&](Bytes message, BinaryMessenger::Reply reply) {
        received = std::move(message);
        reply({0, 3, 42, 0, 0, 0});
      });
  EXPECT_EQ(runTask(app.invokeMethod("seek", ValueMap{{"ms", 1500}})), Value(42));
  EXPECT_EQ(received, (Bytes{7, 4, 's', 'e', 'e', 'k', 13, 1, 7, 2, 'm', 's', 3, 0xdc, 0x05, 0, 0}));
}

TEST_F(MethodChannelTest, HostStyleAnswersReachTheCaller) {
  struct Case {
    const char* name;
    std::function<void(MethodResult&)> answer;
    std::string outcome;
  };
  // The PlatformException text lists code, message and details in that order, printing null for
  // absent ones. A result dropped without an answer reaches the caller as no_reply.
  const Case cases[] = {
      {"success", [](MethodResult& r) { r.success(ValueMap{{"b", 1}, {"a", 2.5}}); },
       R"(value {"b": 1, "a": 2.5})"},
      {"success without value", [](MethodResult& r) { r.success(); }, "value null"},
      {"error with message",
       [](MethodResult& r) { r.error("bad_args", std::string("cameraOverlay needs on:")); },
       "PlatformException(bad_args, cameraOverlay needs on:, null, null)"},
      {"error with details only",
       [](MethodResult& r) { r.error("x", std::nullopt, ValueList{1, "a", ValueMap{{"k", true}}}); },
       "PlatformException(x, null, [1, a, {k: true}], null)"},
      {"not implemented", [](MethodResult& r) { r.notImplemented(); },
       "MissingPluginException(No implementation found for method ping on channel test/channel)"},
      {"dropped unanswered", [](MethodResult&) {},
       "PlatformException(no_reply, The call's handler finished without answering., null, null)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each iteration replaces the previous handler. Capturing c by reference is fine because the
    // call completes within the iteration.
    auto registration = host.setMethodCallHandler(
        [&](const MethodCall& call, MethodResult result) {
          EXPECT_EQ(call.method, "ping");
          // The map keeps z before y, so argument order survives the trip.
          EXPECT_EQ(call.arguments, Value(ValueMap{{"z", 1}, {"y", 2}}));
          c.answer(result);
        });
    EXPECT_EQ(outcomeOf(app.invokeMethod("ping", ValueMap{{"z", 1}, {"y", 2}})), c.outcome);
  }
}

TEST_F(MethodChannelTest, PlatformExceptionCarriesTheErrorsParts) {
  // The code, message and details come back through separate accessors, not only through the text.
  auto registration = host.setMethodCallHandler([](const MethodCall&, MethodResult result) {
    result.error("export_failed", std::string("Disk full."), Value(3));
  });
  try {
    runTask(app.invokeMethod("export"));
    FAIL() << "the call succeeded";
  } catch (const PlatformException& failure) {
    EXPECT_EQ(failure.code(), "export_failed");
    EXPECT_EQ(failure.message(), "Disk full.");
    EXPECT_EQ(failure.details(), Value(3));
  }
}

TEST_F(MethodChannelTest, ACallWithoutHandlerIsMissing) {
  // With no handler registered, the failure text is built from the method and channel names.
  EXPECT_EQ(outcomeOf(app.invokeMethod("listSources")),
            "MissingPluginException(No implementation found for method listSources on channel "
            "test/channel)");
}

TEST_F(MethodChannelTest, AResultKeptAndAnsweredLaterReachesTheCaller) {
  std::optional<MethodResult> kept;
  auto registration = host.setMethodCallHandler(
      [&](const MethodCall&, MethodResult result) { kept.emplace(std::move(result)); });
  auto call = app.invokeMethod("stop");
  ASSERT_TRUE(processEventsUntil([&] { return kept.has_value(); }));
  // After all pending events run, the call is still unresolved, proving that nothing answered it
  // on the result's behalf.
  drainEvents();
  EXPECT_FALSE(call.isReady());
  kept->success("done");
  EXPECT_EQ(outcomeOf(std::move(call)), R"(value "done")");
}

TEST_F(MethodChannelTest, TheCallerResumesOnlyFromALaterEvent) {
  bool resumed = false;
  auto registration = host.setMethodCallHandler([&](const MethodCall&, MethodResult result) {
    result.success(1);
    // This check runs inside the handler, while success() has already been called.
    EXPECT_FALSE(resumed) << "the caller resumed inside the handler's answer";
  });
  auto caller = [&]() -> QCoro::Task<void> {
    co_await app.invokeMethod("m");
    resumed = true;
  };
  // Starting the coroutine sends the call; the answer must not resume it within this statement.
  auto task = caller();
  // Even an answer given at once reaches the caller after invokeMethod has returned.
  EXPECT_FALSE(resumed);
  EXPECT_TRUE(processEventsUntil([&] { return resumed; }));
}

TEST_F(MethodChannelTest, ThrowingHostHandlerAnswersNoReply) {
  testing_support::LogCapture log;
  // The exception is caught and logged, the result is dropped, and the caller gets no_reply.
  auto registration = host.setMethodCallHandler([](const MethodCall&, MethodResult) {
    throw std::runtime_error("broken handler");
  });
  EXPECT_EQ(outcomeOf(app.invokeMethod("m")),
            "PlatformException(no_reply, The call's handler finished without answering., null, "
            "null)");
  EXPECT_TRUE(log.contains("broken handler"));
}

TEST_F(MethodChannelTest, AsyncHandlerOutcomesBecomeReplies) {
  struct Case {
    const char* name;
    MethodChannel::AsyncHandler handler;
    std::string outcome;
  };
  // co_return values become successes, and a PlatformException keeps its code and message. A
  // MissingPluginException becomes not-implemented, with its text rebuilt from this channel. Any
  // other exception becomes code "error" carrying what().
  const Case cases[] = {
      {"value", [](MethodCall call) -> QCoro::Task<Value> { co_return call.arguments; },
       "value [1, 2]"},
      {"value after background work",
       [](MethodCall) -> QCoro::Task<Value> {
         std::function<std::int32_t()> seven = [] { return 7; };
         co_return Value(co_await onBackground(std::move(seven)));
       },
       "value 7"},
      {"channel error",
       [](MethodCall) -> QCoro::Task<Value> {
         throw PlatformException("denied", "No.");
         // The unreachable co_return makes the lambda a coroutine, so the throw is stored in the
         // task and surfaces when the task is awaited.
         co_return Value();
       },
       "PlatformException(denied, No., null, null)"},
      {"not implemented",
       [](MethodCall call) -> QCoro::Task<Value> {
         // The second argument does not appear in the outcome; the reply is rebuilt from the
         // method and this channel's name.
         throw MissingPluginException(call.method, "ignored");
         co_return Value();
       },
       "MissingPluginException(No implementation found for method m on channel test/channel)"},
      {"runtime error",
       [](MethodCall) -> QCoro::Task<Value> {
         throw base::ArgumentError("ms must be an int");
         co_return Value();
       },
       "PlatformException(error, Invalid argument(s): ms must be an int, null, null)"},
      {"error after an await",
       [](MethodCall) -> QCoro::Task<Value> {
         std::function<void()> nothing = [] {};
         co_await onBackground(std::move(nothing));
         throw std::runtime_error("late failure");
       },
       "PlatformException(error, late failure, null, null)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto registration = host.setMethodCallHandler(c.handler);
    EXPECT_EQ(outcomeOf(app.invokeMethod("m", ValueList{1, 2})), c.outcome);
  }
}

TEST_F(MethodChannelTest, AsyncHandlerOutlivesItsReplacement) {
  bool started = false;
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  // marker lives only in the lambda's captures, so reading it after the handler is replaced shows
  // that the running call still holds a live copy.
  auto registration = host.setMethodCallHandler(
      [&started, opened, marker = std::make_shared<std::string>("first")](
          MethodCall) -> QCoro::Task<Value> {
        started = true;
        // The background wait blocks until the gate opens, which keeps the first call suspended
        // while the handler is swapped.
        std::function<void()> waitForGate = [opened] { opened.wait(); };
        co_await onBackground(std::move(waitForGate));
        // Reads the lambda's capture after the channel dropped its copy of the handler.
        co_return Value(*marker);
      });
  auto call = app.invokeMethod("m");
  ASSERT_TRUE(processEventsUntil([&] { return started; }));
  // The swap happens after the first call has started but before it can finish.
  registration = host.setMethodCallHandler(
      [](MethodCall) -> QCoro::Task<Value> { co_return Value("second"); });
  gate.set_value();
  EXPECT_EQ(outcomeOf(std::move(call)), R"(value "first")");
  EXPECT_EQ(outcomeOf(app.invokeMethod("m")), R"(value "second")");
}

TEST_F(MethodChannelTest, RemovedHandlerNoLongerAnswers) {
  auto registration = host.setMethodCallHandler(
      [](const MethodCall&, MethodResult result) { result.success(1); });
  EXPECT_EQ(outcomeOf(app.invokeMethod("m")), "value 1");
  // Resetting the registration unregisters the handler, so later calls find nothing.
  registration.reset();
  EXPECT_EQ(outcomeOf(app.invokeMethod("m")),
            "MissingPluginException(No implementation found for method m on channel test/channel)");
}

TEST_F(MethodChannelTest, CallsRunBothWaysOnOneChannel) {
  // Each end can serve and call at once, here in the two different handler styles.
  auto hostHandler = host.setMethodCallHandler(
      [](const MethodCall& call, MethodResult result) { result.success("host got " + call.method); });
  auto appHandler = app.setMethodCallHandler([](MethodCall call) -> QCoro::Task<Value> {
    co_return Value("app got " + call.method);
  });
  EXPECT_EQ(outcomeOf(app.invokeMethod("start")), R"(value "host got start")");
  EXPECT_EQ(outcomeOf(host.invokeMethod("hotkeyToggle")), R"(value "app got hotkeyToggle")");
}

TEST_F(MethodChannelTest, AnUndecodableCallIsAnsweredWithAnError) {
  bool called = false;
  auto registration = host.setMethodCallHandler(
      [&](const MethodCall&, MethodResult result) {
        called = true;
        result.success();
      });
  std::optional<Bytes> reply;
  // {3, 1, 0} is a truncated int32, so it cannot decode as a call. The handler is never invoked,
  // and the reply is an error envelope with code "error".
  appMessenger->send(kChannel, {3, 1, 0}, [&](Bytes bytes) { reply = std::move(bytes); });
  ASSERT_TRUE(processEventsUntil([&] { return reply.has_value(); }));
  EXPECT_FALSE(called);
  const auto envelope = StandardMethodCodec::instance().decodeEnvelope(*reply);
  ASSERT_TRUE(std::holds_alternative<MethodError>(envelope));
  EXPECT_EQ(std::get<MethodError>(envelope).code, "error");
}

TEST_F(MethodChannelTest, ACallPendingWhenTheCallersMessengerGoesAwayFails) {
  std::vector<MethodResult> kept;
  auto registration = host.setMethodCallHandler(
      [&](const MethodCall&, MethodResult result) { kept.push_back(std::move(result)); });
  auto call = app.invokeMethod("stop");
  ASSERT_TRUE(processEventsUntil([&] { return !kept.empty(); }));
  // Destroying the caller's messenger while the host still holds the result fails the pending call
  // the same way a missing handler does.
  appMessenger.reset();
  EXPECT_EQ(outcomeOf(std::move(call)),
            "MissingPluginException(No implementation found for method stop on channel "
            "test/channel)");
}

TEST(MethodResult, MovingKeepsOneAnswer) {
  std::vector<Bytes> replies;
  {
    MethodResult first([&](Bytes bytes) { replies.push_back(std::move(bytes)); });
    MethodResult second(std::move(first));
    // A moved-from result counts as answered, so its destructor sends nothing and only one reply
    // ({0, 1}) arrives.
    EXPECT_TRUE(first.answered());  // nothing left to answer through it
    EXPECT_FALSE(second.answered());
    second.success(true);
    EXPECT_TRUE(second.answered());
  }
  EXPECT_EQ(replies, std::vector<Bytes>{(Bytes{0, 1})});
}

TEST(MethodResult, AssigningOverAnUnansweredResultAnswersIt) {
  std::vector<std::string> replies;
  MethodResult target([&](Bytes bytes) {
    const auto envelope = StandardMethodCodec::instance().decodeEnvelope(bytes);
    replies.push_back(std::get<MethodError>(envelope).code);
  });
  // Assigning answers the old unanswered result with no_reply through its own callback before
  // taking over the new one.
  target = MethodResult([&](Bytes) { replies.push_back("second"); });
  EXPECT_EQ(replies, std::vector<std::string>{"no_reply"});
  // The answer now goes to the new callback.
  target.notImplemented();
  EXPECT_EQ(replies, (std::vector<std::string>{"no_reply", "second"}));
}

}  // namespace
}  // namespace engine
