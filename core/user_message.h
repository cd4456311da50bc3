#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// The fixed messages that the interface renders in the user's language.
enum class UserMessageCode {
  cameraDenied,     // camera permission refused; no argument
  scrapped,         // a scrap notice; argument: seconds scrapped (10 when absent)
  transcribeFirst,  // AI assist on a take without a transcript; no argument
  aiKeyMissing,     // AI assist without a client; no argument
  partsKept,        // a stop kept the recording's parts for lack of room; no argument
  windowClosed,     // the recorded window closed, which ended the take there; no argument
  driveClientMissing,  // a Drive publish without an OAuth client to sign in with; no argument
  microphoneLost,      // the recording goes on without its microphone, which is gone; no argument
};

// The code's bare name, e.g. "cameraDenied".
std::string_view userMessageCodeName(UserMessageCode code);

// What a store reports to the screens: a literal text (in practice a caught failure's text)
// or a fixed message with an optional integer argument. It always holds one of the two.
class UserMessage {
 public:
  explicit UserMessage(std::string text);
  explicit UserMessage(UserMessageCode code, std::optional<std::int64_t> arg = std::nullopt);
  // Both: the text wins wherever the message is shown.
  UserMessage(std::string text, UserMessageCode code, std::optional<std::int64_t> arg = std::nullopt);

  // A literal message holding the failure's text as the runtime renders it
  // ("Bad state: …", "Exception: …", "PlatformException(…)").
  static UserMessage fromFailure(std::exception_ptr failure);
  // The same for the exception being handled; call only inside a catch block.
  static UserMessage fromCurrentFailure();

  const std::optional<std::string>& text() const { return text_; }
  std::optional<UserMessageCode> code() const { return code_; }
  std::optional<std::int64_t> arg() const { return arg_; }

  // The text when there is one, else the code's bare name (without the argument).
  std::string toString() const;

  bool operator==(const UserMessage&) const = default;

 private:
  std::optional<std::string> text_;
  std::optional<UserMessageCode> code_;
  std::optional<std::int64_t> arg_;
};

}  // namespace core
