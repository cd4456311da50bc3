/*
 * Builds what the stores hand to the screens: either a literal text, taken from a caught failure
 * through the two factories, or a fixed code with an optional integer argument. toString turns
 * either kind back into a plain string, preferring the text and falling back to the code's bare
 * name.
 */
#include "core/user_message.h"

#include "base/errors.h"

namespace core {

std::string_view userMessageCodeName(UserMessageCode code) {
  switch (code) {
    case UserMessageCode::cameraDenied:
      return "cameraDenied";
    case UserMessageCode::scrapped:
      return "scrapped";
    case UserMessageCode::transcribeFirst:
      return "transcribeFirst";
    case UserMessageCode::aiKeyMissing:
      return "aiKeyMissing";
    case UserMessageCode::partsKept:
      return "partsKept";
    case UserMessageCode::windowClosed:
      return "windowClosed";
    case UserMessageCode::driveClientMissing:
      return "driveClientMissing";
    case UserMessageCode::microphoneLost:
      return "microphoneLost";
  }
  // Reached only for a value outside the listed enumerators, such as one cast from an integer;
  // each named code returns above.
  return "unknown";
}

UserMessage::UserMessage(std::string text) : text_(std::move(text)) {}

UserMessage::UserMessage(UserMessageCode code, std::optional<std::int64_t> arg)
    : code_(code), arg_(arg) {}

UserMessage::UserMessage(std::string text, UserMessageCode code, std::optional<std::int64_t> arg)
    : text_(std::move(text)), code_(code), arg_(arg) {}

UserMessage UserMessage::fromFailure(std::exception_ptr failure) {
  return UserMessage(base::describeFailure(failure));
}

UserMessage UserMessage::fromCurrentFailure() {
  return UserMessage(base::describeCurrentFailure());
}

std::string UserMessage::toString() const {
  if (text_) return *text_;
  // Every constructor sets text_ or code_, so when text_ is empty code_ holds a value and this
  // dereference is defined.
  return std::string(userMessageCodeName(*code_));
}

}  // namespace core
