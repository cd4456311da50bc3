// The one-shot answer to a method call.
#include <cassert>

#include "base/log.h"
#include "engine/method_channel.h"

namespace engine {

struct MethodResult::State {
  BinaryMessenger::Reply reply;
  const StandardMethodCodec* codec;
  bool answered = false;
};

namespace {

constexpr const char* kNoReplyCode = "no_reply";
constexpr const char* kNoReplyMessage = "The call's handler finished without answering.";

}  // namespace

MethodResult::MethodResult(BinaryMessenger::Reply reply, const StandardMethodCodec& codec)
    : state_(std::make_unique<State>(State{std::move(reply), &codec})) {}

MethodResult::MethodResult(MethodResult&&) noexcept = default;

MethodResult& MethodResult::operator=(MethodResult&& other) noexcept {
  if (this != &other) {
    // The result being replaced must not leave its caller waiting.
    MethodResult replaced(std::move(*this));
    state_ = std::move(other.state_);
  }
  return *this;
}

MethodResult::~MethodResult() {
  if (state_ && !state_->answered) error(kNoReplyCode, std::string(kNoReplyMessage));
}

// A moved-from result has nothing left to answer, so it counts as answered.
bool MethodResult::answered() const { return !state_ || state_->answered; }

namespace {

// Marks the result answered; false (and a debug-build assertion) when it already was.
bool claim(bool& answered) {
  assert(!answered && "a method call answered twice");
  if (answered) {
    base::debugLog("a method call was answered twice; the second answer is dropped");
    return false;
  }
  answered = true;
  return true;
}

}  // namespace

// Each answer is encoded before the result counts as answered: a value that fails to encode
// leaves the result unanswered, so it still answers "no_reply" when dropped.
void MethodResult::success(const Value& result) {
  if (!state_) return;
  Bytes envelope = state_->codec->encodeSuccessEnvelope(result);
  if (claim(state_->answered)) state_->reply(std::move(envelope));
}

void MethodResult::error(const std::string& code, const std::optional<std::string>& message,
                         const Value& details) {
  if (!state_) return;
  Bytes envelope = state_->codec->encodeErrorEnvelope(MethodError{code, message, details});
  if (claim(state_->answered)) state_->reply(std::move(envelope));
}

void MethodResult::notImplemented() {
  if (state_ && claim(state_->answered)) state_->reply({});
}

}  // namespace engine
