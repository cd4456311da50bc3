// The in-process messenger: two ends over one shared link, every delivery posted.
#include "engine/binary_messenger.h"

#include <cstdint>
#include <unordered_map>

#include "base/errors.h"
#include "base/log.h"
#include "engine/threads.h"

namespace engine {

Registration::Registration(Registration&& other) noexcept : remove_(std::move(other.remove_)) {
  other.remove_ = nullptr;
}

Registration& Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    reset();
    remove_ = std::move(other.remove_);
    other.remove_ = nullptr;
  }
  return *this;
}

void Registration::reset() {
  if (auto remove = std::exchange(remove_, nullptr)) remove();
}

namespace {

using Side = int;  // 0: the host's end, 1: the application's end
Side otherSide(Side side) { return 1 - side; }

struct Slot {
  std::uint64_t id;
  BinaryMessenger::Handler handler;
};

// What one end owns: its handlers and the reply callbacks of the messages it sent that
// are still unanswered.
struct EndState {
  bool open = true;
  std::unordered_map<std::string, Slot> handlers;
  std::unordered_map<std::uint64_t, BinaryMessenger::Reply> pendingReplies;
};

// Shared by both ends and by every posted delivery, so a delivery that runs after an end
// has gone finds that end closed instead of touching freed memory.
struct Link {
  EndState ends[2];
  std::uint64_t nextId = 1;
};

// Hands a reply back to the sending end from a posted event. Only the first reply to a
// message counts: the pending entry is gone after it, so later ones find nothing.
void deliverReply(const std::shared_ptr<Link>& link, Side sender, std::uint64_t messageId,
                  Bytes reply) {
  postToMain([link, sender, messageId, reply = std::move(reply)]() mutable {
    auto node = link->ends[sender].pendingReplies.extract(messageId);
    if (!node.empty() && node.mapped()) node.mapped()(std::move(reply));
  });
}

void deliverMessage(const std::shared_ptr<Link>& link, Side sender, const std::string& channel,
                    std::uint64_t messageId, Bytes message) {
  BinaryMessenger::Reply reply = [link, sender, messageId](Bytes bytes) {
    deliverReply(link, sender, messageId, std::move(bytes));
  };
  EndState& receiver = link->ends[otherSide(sender)];
  auto slot = receiver.handlers.find(channel);
  if (!receiver.open || slot == receiver.handlers.end()) {
    reply({});
    return;
  }
  // A copy, so that a handler may replace or remove itself while it runs.
  BinaryMessenger::Handler handler = slot->second.handler;
  try {
    handler(std::move(message), reply);
  } catch (...) {
    base::debugLog("handler of channel " + channel +
                   " failed: " + base::describeCurrentFailure());
    // Answers "not implemented" unless the handler had already answered.
    reply({});
  }
}

class LocalMessenger final : public BinaryMessenger {
 public:
  LocalMessenger(std::shared_ptr<Link> link, Side side) : link_(std::move(link)), side_(side) {}

  // The other end sees this end's channels as unhandled from now on, and every call this
  // end is still waiting for resolves as unanswered, so no caller waits forever.
  ~LocalMessenger() override {
    EndState& self = link_->ends[side_];
    self.open = false;
    self.handlers.clear();
    for (auto& [id, onReply] : self.pendingReplies) {
      if (onReply) postToMain([onReply = std::move(onReply)] { onReply({}); });
    }
    self.pendingReplies.clear();
  }

  void send(const std::string& channel, Bytes message, Reply onReply) override {
    const std::uint64_t id = link_->nextId++;
    link_->ends[side_].pendingReplies.emplace(id, std::move(onReply));
    postToMain([link = link_, sender = side_, channel, id, message = std::move(message)]() mutable {
      deliverMessage(link, sender, channel, id, std::move(message));
    });
  }

  Registration setMessageHandler(const std::string& channel, Handler handler) override {
    auto& handlers = link_->ends[side_].handlers;
    if (!handler) {
      handlers.erase(channel);
      return {};
    }
    const std::uint64_t id = link_->nextId++;
    handlers.insert_or_assign(channel, Slot{id, std::move(handler)});
    return Registration([weakLink = std::weak_ptr<Link>(link_), side = side_, channel, id] {
      auto link = weakLink.lock();
      if (!link) return;
      auto& installed = link->ends[side].handlers;
      // A later installation replaced this handler; that one stays.
      if (auto slot = installed.find(channel); slot != installed.end() && slot->second.id == id) {
        installed.erase(slot);
      }
    });
  }

 private:
  std::shared_ptr<Link> link_;
  Side side_;
};

}  // namespace

std::pair<std::unique_ptr<BinaryMessenger>, std::unique_ptr<BinaryMessenger>>
BinaryMessenger::createPair() {
  auto link = std::make_shared<Link>();
  return {std::make_unique<LocalMessenger>(link, 0), std::make_unique<LocalMessenger>(link, 1)};
}

}  // namespace engine
