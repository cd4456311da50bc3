/*
 * Builds the texts of the library's failure kinds. Each constructor puts its kind's fixed label in
 * front of the message and passes the result to Failure, which rewrites NUL bytes before
 * runtime_error stores it. RangeError gets factories for the index and inclusive-range texts, and
 * FileError turns an errno value into the system's reason. describeFailure and
 * describeCurrentFailure turn any exception into readable text without ever throwing.
 */
#include "base/errors.h"

#include <cstring>

#include "base/strings.h"

namespace base {

// Every failure kind passes through here, so each one's text gets the NUL rewriting.
Failure::Failure(const std::string& text) : std::runtime_error(withVisibleNuls(text)) {}

ArgumentError::ArgumentError(const std::string& message)
    : Failure("Invalid argument(s): " + message) {}

StateError::StateError(const std::string& message) : Failure("Bad state: " + message) {}

Exception::Exception(const std::string& message) : Failure("Exception: " + message) {}

FormatException::FormatException(const std::string& message)
    : Failure("FormatException: " + message) {}

UnsupportedError::UnsupportedError(const std::string& message)
    : Failure("Unsupported operation: " + message) {}

TypeError::TypeError(const std::string& text) : Failure(text) {}

TypeError TypeError::cast(const std::string& actual, const std::string& expected) {
  return TypeError("type '" + actual + "' is not a subtype of type '" + expected +
                   "' in type cast");
}

RangeError::RangeError(const std::string& text) : Failure(text) {}

namespace {

std::string rangeErrorHead(const std::string& name) {
  // An empty name drops the parenthesised part: "RangeError: " instead of "RangeError (index): ".
  return name.empty() ? "RangeError: " : "RangeError (" + name + "): ";
}

}  // namespace

// The negative check comes first, so index(-1, 0) says "index must not be negative". index(5, 3)
// gives "RangeError (index): Index out of range: index should be less than 3: 5".
RangeError RangeError::index(long long index, long long length, const std::string& name) {
  std::string explanation;
  if (index < 0) {
    explanation = "index must not be negative";
  } else if (length == 0) {
    explanation = "no indices are valid";
  } else {
    explanation = "index should be less than " + std::to_string(length);
  }
  return RangeError(rangeErrorHead(name) + "Index out of range: " + explanation + ": " +
                    std::to_string(index));
}

RangeError RangeError::range(long long value, long long min, long long max,
                             const std::string& name) {
  return RangeError(rangeErrorHead(name) + "Invalid value: Not in inclusive range " +
                    std::to_string(min) + ".." + std::to_string(max) + ": " +
                    std::to_string(value));
}

// strerror supplies the system's reason; ENOENT, for example, gives "No such file or directory".
FileError::FileError(const std::string& operation, const std::string& path, int errnoValue)
    : FileError(operation, path, std::string(std::strerror(errnoValue))) {}

FileError::FileError(const std::string& operation, const std::string& path,
                     const std::string& reason)
    : Failure(operation + ", path = '" + path + "' (OS Error: " + reason + ")") {}

// A null pointer gets the fixed text without a rethrow. Otherwise the failure is rethrown inside
// try, so that describeCurrentFailure sees it as the exception being handled.
std::string describeFailure(std::exception_ptr failure) noexcept {
  if (!failure) return "Unknown failure";
  try {
    std::rethrow_exception(failure);
  } catch (...) {
    return describeCurrentFailure();
  }
}

std::string describeCurrentFailure() noexcept {
  // Building the text may itself throw (std::bad_alloc); the fixed text fits the string's
  // inline buffer and needs no memory.
  if (!std::current_exception()) return "Unknown failure";
  try {
    // The rethrow lets the handlers sort the failure by type; anything that is not a
    // std::exception gets the fixed text.
    throw;
  } catch (const std::exception& failure) {
    // Copying what() into the result can throw std::bad_alloc. It is swallowed here so that the
    // function stays noexcept.
    try {
      return failure.what();
    } catch (...) {
    }
  } catch (...) {
  }
  return "Unknown failure";
}

}  // namespace base
