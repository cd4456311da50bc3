/*
 * Checks how UserMessage renders. A code becomes its bare name, and any argument is kept apart
 * from the text. A literal message has no code. A caught exception becomes the text its type
 * renders, prefixed by the type's label.
 */
#include <gtest/gtest.h>

#include "base/errors.h"
#include "core/user_message.h"

namespace core {
namespace {

// The argument does not appear in the text form; it is kept only in arg().
TEST(UserMessageTest, TextFormIsTheTextOrTheBareCodeName) {
  EXPECT_EQ(UserMessage(UserMessageCode::scrapped, 4).toString(), "scrapped");
  EXPECT_EQ(UserMessage(UserMessageCode::scrapped, 4).arg(), 4);
  EXPECT_EQ(UserMessage(UserMessageCode::scrapped).arg(), std::nullopt);
  EXPECT_EQ(UserMessage(UserMessageCode::cameraDenied).toString(), "cameraDenied");
  EXPECT_EQ(UserMessage(UserMessageCode::transcribeFirst).toString(), "transcribeFirst");
  EXPECT_EQ(UserMessage(UserMessageCode::aiKeyMissing).toString(), "aiKeyMissing");
  const UserMessage literal("Disk full");
  EXPECT_EQ(literal.toString(), "Disk full");
  EXPECT_EQ(literal.code(), std::nullopt);
}

// Each base error type adds its own prefix: "Bad state: ", "Exception: " or "Invalid argument(s):
// ".
TEST(UserMessageTest, FailuresBecomeTheirRenderedText) {
  EXPECT_EQ(UserMessage::fromFailure(std::make_exception_ptr(base::StateError("no take"))).text(),
            "Bad state: no take");
  EXPECT_EQ(UserMessage::fromFailure(std::make_exception_ptr(base::Exception("Speech off."))).text(),
            "Exception: Speech off.");
  try {
    throw base::ArgumentError("split point 0 outside (0, 5000)");
  } catch (...) {
    // fromCurrentFailure reads the exception being handled, so it must be called inside a catch
    // block.
    EXPECT_EQ(UserMessage::fromCurrentFailure().toString(),
              "Invalid argument(s): split point 0 outside (0, 5000)");
  }
}

}  // namespace
}  // namespace core
