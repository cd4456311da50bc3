// The in-process messenger: posted delivery, one handler slot per channel and end, and
// what happens to calls when an end goes away.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/binary_messenger.h"
#include "support/run_task.h"

namespace engine {
namespace {

using testing_support::drainEvents;
using testing_support::processEventsUntil;

// Each test gets a fresh connected pair; host and app are its two ends, and a test may reset
// either one to make that end go away.
class BinaryMessengerTest : public testing::Test {
 protected:
  BinaryMessengerTest() {
    auto [hostEnd, appEnd] = BinaryMessenger::createPair();
    host = std::move(hostEnd);
    app = std::move(appEnd);
  }

  // Sends from `from` and waits for the reply.
  Bytes roundTrip(BinaryMessenger& from, const std::string& channel, Bytes message) {
    std::optional<Bytes> reply;
    // Delivery is posted and never happens inside send, so the reply arrives only while
    // processEventsUntil pumps events.
    from.send(channel, std::move(message), [&](Bytes bytes) { reply = std::move(bytes); });
    EXPECT_TRUE(processEventsUntil([&] { return reply.has_value(); }));
    // When no reply comes within the wait, 0xee is returned, which also fails every equality check
    // that follows.
    return reply.value_or(Bytes{0xee});
  }

  std::unique_ptr<BinaryMessenger> host;
  std::unique_ptr<BinaryMessenger> app;
};

// A handler that answers with its end's name and the message's first byte.
BinaryMessenger::Handler answeringWith(std::uint8_t name) {
  return [name](Bytes message, BinaryMessenger::Reply reply) {
    // An empty message answers 0 as its second byte, so the handler never indexes past the end.
    reply({name, message.empty() ? std::uint8_t{0} : message[0]});
  };
}

TEST_F(BinaryMessengerTest, NeitherTheHandlerNorTheReplyRunsInsideTheSendersCall) {
  bool handled = false;
  bool replied = false;
  auto registration = host->setMessageHandler("c", [&](Bytes, BinaryMessenger::Reply reply) {
    handled = true;
    reply({1});
    // The sender hears of it only from a later event.
    EXPECT_FALSE(replied);
  });
  // Right after send returns, neither flag may be set: both the handler and the reply run from
  // later events.
  app->send("c", {9}, [&](Bytes) { replied = true; });
  EXPECT_FALSE(handled);
  EXPECT_FALSE(replied);
  EXPECT_TRUE(processEventsUntil([&] { return replied; }));
  EXPECT_TRUE(handled);
}

TEST_F(BinaryMessengerTest, EachEndReachesTheOtherEndsHandler) {
  auto hostRegistration = host->setMessageHandler("c", answeringWith('h'));
  auto appRegistration = app->setMessageHandler("c", answeringWith('a'));
  EXPECT_EQ(roundTrip(*app, "c", {7}), (Bytes{'h', 7}));
  EXPECT_EQ(roundTrip(*host, "c", {8}), (Bytes{'a', 8}));
}

TEST_F(BinaryMessengerTest, AChannelWithoutHandlerRepliesEmpty) {
  auto registration = host->setMessageHandler("other", answeringWith('h'));
  // A handler on another channel does not answer for "c"; the unhandled channel still replies, but
  // with empty bytes.
  EXPECT_EQ(roundTrip(*app, "c", {1}), Bytes{});
}

TEST_F(BinaryMessengerTest, MessagesArriveInTheOrderSent) {
  std::vector<std::uint8_t> seen;
  auto registration = host->setMessageHandler("c", [&](Bytes message, BinaryMessenger::Reply reply) {
    seen.push_back(message[0]);
    reply({});
  });
  // All twenty sends are queued before any delivery, and they are sent without a reply callback.
  for (std::uint8_t i = 0; i < 20; ++i) app->send("c", {i});
  EXPECT_TRUE(processEventsUntil([&] { return seen.size() == 20; }));
  for (std::uint8_t i = 0; i < 20; ++i) EXPECT_EQ(seen[i], i);
}

TEST_F(BinaryMessengerTest, RegistrationsRemoveOnlyTheirOwnHandler) {
  auto first = host->setMessageHandler("c", answeringWith('1'));
  EXPECT_EQ(roundTrip(*app, "c", {0}), (Bytes{'1', 0}));

  // Installing replaces; the replaced handler's registration no longer removes anything.
  auto second = host->setMessageHandler("c", answeringWith('2'));
  // Handler 2 stays: a registration removes a handler only while that handler is still the one it
  // installed.
  first.reset();
  EXPECT_EQ(roundTrip(*app, "c", {0}), (Bytes{'2', 0}));

  // A moved registration still removes once, when its new owner lets go.
  Registration moved = std::move(second);
  // second was moved from, so resetting it removes nothing; the duty to remove went with the move.
  second.reset();
  EXPECT_EQ(roundTrip(*app, "c", {0}), (Bytes{'2', 0}));
  // Assigning an empty Registration lets go of the moved one and removes handler 2, so the channel
  // is unhandled again.
  moved = Registration();
  EXPECT_EQ(roundTrip(*app, "c", {0}), Bytes{});
}

TEST_F(BinaryMessengerTest, OnlyTheFirstReplyCounts) {
  auto registration = host->setMessageHandler("c", [](Bytes, BinaryMessenger::Reply reply) {
    reply({1});
    reply({2});
  });
  std::vector<Bytes> replies;
  app->send("c", {}, [&](Bytes bytes) { replies.push_back(std::move(bytes)); });
  EXPECT_TRUE(processEventsUntil([&] { return !replies.empty(); }));
  // drainEvents runs whatever is still queued, so a second reply, had it been delivered, would be
  // in replies before the check.
  drainEvents();
  EXPECT_EQ(replies, std::vector<Bytes>{{1}});
}

TEST_F(BinaryMessengerTest, AThrowingHandlerAnswersEmptyUnlessItAnsweredFirst) {
  auto silent = host->setMessageHandler("silent", [](Bytes, BinaryMessenger::Reply) {
    throw std::runtime_error("handler broke");
  });
  auto answered = host->setMessageHandler("answered", [](Bytes, BinaryMessenger::Reply reply) {
    reply({5});
    throw std::runtime_error("handler broke after answering");
  });
  // A handler that throws before replying gets an empty reply; one that replied first keeps its
  // answer.
  EXPECT_EQ(roundTrip(*app, "silent", {}), Bytes{});
  EXPECT_EQ(roundTrip(*app, "answered", {}), Bytes{5});
}

TEST_F(BinaryMessengerTest, CallsPendingWhenTheSenderGoesAwayResolveEmpty) {
  std::vector<BinaryMessenger::Reply> held;
  auto registration = host->setMessageHandler(
      "c", [&](Bytes, BinaryMessenger::Reply reply) { held.push_back(std::move(reply)); });
  std::optional<Bytes> reply;
  app->send("c", {1}, [&](Bytes bytes) { reply = std::move(bytes); });
  ASSERT_TRUE(processEventsUntil([&] { return !held.empty(); }));

  // Destroying the sending end resolves its pending call with empty bytes.
  app.reset();
  EXPECT_TRUE(processEventsUntil([&] { return reply.has_value(); }));
  EXPECT_EQ(*reply, Bytes{});

  // The late answer finds nobody waiting and changes nothing.
  held.front()({9});
  drainEvents();
  EXPECT_EQ(*reply, Bytes{});
}

TEST_F(BinaryMessengerTest, AMessageToAnEndThatWentAwayRepliesEmpty) {
  bool handled = false;
  auto registration = host->setMessageHandler("c", [&](Bytes, BinaryMessenger::Reply reply) {
    handled = true;
    reply({1});
  });
  std::optional<Bytes> reply;
  app->send("c", {}, [&](Bytes bytes) { reply = std::move(bytes); });
  // The host goes away before the posted message is delivered, so its handler never runs.
  host.reset();
  // The registration outlives its messenger; letting go of it must be harmless.
  registration.reset();
  EXPECT_TRUE(processEventsUntil([&] { return reply.has_value(); }));
  EXPECT_EQ(*reply, Bytes{});
  EXPECT_FALSE(handled);
}

}  // namespace
}  // namespace engine
