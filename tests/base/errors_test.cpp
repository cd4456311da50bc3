/*
 * Checks that each failure type renders a fixed what() text, and that describeFailure and
 * describeCurrentFailure turn any exception, or none, into text. Each test walks a table of inputs
 * and expected texts, so a new case is one more row.
 */
#include <cerrno>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "base/errors.h"

namespace base {
namespace {

// The table holds every case as a plain Failure, so the kind-specific text must already be set
// when ArgumentError, RangeError and the others are converted to it.
TEST(Errors, RenderAsTheRuntimeDid) {
  struct Case {
    Failure failure;
    const char* expected;
  };
  // RangeError::index chooses its wording from the numbers. Index 5 with length 3 reads "should be
  // less than 3", length 0 reads "no indices are valid", and -1 reads "must not be negative". A
  // third argument replaces "index" in the parentheses. FileError takes either an errno, shown as
  // the system message, or a reason string.
  const Case cases[] = {
      {ArgumentError("msg"), "Invalid argument(s): msg"},
      {StateError("msg"), "Bad state: msg"},
      {Exception("msg"), "Exception: msg"},
      {FormatException("msg"), "FormatException: msg"},
      {UnsupportedError("msg"), "Unsupported operation: msg"},
      {TypeError::cast("int", "String"),
       "type 'int' is not a subtype of type 'String' in type cast"},
      {RangeError::index(5, 3),
       "RangeError (index): Index out of range: index should be less than 3: 5"},
      {RangeError::index(0, 0), "RangeError (index): Index out of range: no indices are valid: 0"},
      {RangeError::index(-1, 3),
       "RangeError (index): Index out of range: index must not be negative: -1"},
      {RangeError::index(4, 2, "position"),
       "RangeError (position): Index out of range: index should be less than 2: 4"},
      {RangeError::range(5, 0, 3, "name"),
       "RangeError (name): Invalid value: Not in inclusive range 0..3: 5"},
      {FileError("Cannot open file", "/tmp/x", ENOENT),
       "Cannot open file, path = '/tmp/x' (OS Error: No such file or directory)"},
      {FileError("Cannot read file", "a b", "custom reason"),
       "Cannot read file, path = 'a b' (OS Error: custom reason)"},
      // A NUL from outside would end what() early; it is shown instead.
      {StateError(std::string("kind=\0 title=\0\0. end", 20)),
       "Bad state: kind=\\u0000 title=\\u0000\\u0000. end"},
  };
  for (const auto& [failure, expected] : cases) EXPECT_STREQ(failure.what(), expected);
}

// describeFailure takes an exception_ptr of any thrown type. Failure kinds give their rendered
// text and a std::runtime_error gives its what() unchanged. An int, a std::string or a null
// pointer all give "Unknown failure".
TEST(Errors, DescribeFailureRendersAnything) {
  struct Case {
    std::exception_ptr failure;
    const char* expected;
  };
  const Case cases[] = {
      {std::make_exception_ptr(StateError("closed")), "Bad state: closed"},
      {std::make_exception_ptr(std::runtime_error("PlatformException(x, y, null, null)")),
       "PlatformException(x, y, null, null)"},
      {std::make_exception_ptr(42), "Unknown failure"},
      {std::make_exception_ptr(std::string("text")), "Unknown failure"},
      {nullptr, "Unknown failure"},
  };
  for (const auto& [failure, expected] : cases) EXPECT_EQ(describeFailure(failure), expected);

  // describeCurrentFailure reads the exception being handled, so it only finds one inside a catch
  // block.
  try {
    throw ArgumentError("inside");
  } catch (...) {
    EXPECT_EQ(describeCurrentFailure(), "Invalid argument(s): inside");
  }
  EXPECT_EQ(describeCurrentFailure(), "Unknown failure");  // outside any handler
}

}  // namespace
}  // namespace base
