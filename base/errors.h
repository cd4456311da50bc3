#pragma once

#include <exception>
#include <stdexcept>
#include <string>

// Failures of the application library. Each renders as the original runtime rendered
// its kind, because stores, screens and the control socket show exactly these texts.
namespace base {

// A failure with a fixed rendering; what() is the full text shown to the user, a NUL in
// it written as \u0000 so that the text does not end there.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& text);
};

// "Invalid argument(s): msg"
class ArgumentError : public Failure {
 public:
  explicit ArgumentError(const std::string& message);
};

// "Bad state: msg"
class StateError : public Failure {
 public:
  explicit StateError(const std::string& message);
};

// "Exception: msg"
class Exception : public Failure {
 public:
  explicit Exception(const std::string& message);
};

// "FormatException: msg"
class FormatException : public Failure {
 public:
  explicit FormatException(const std::string& message);
};

// "Unsupported operation: msg"
class UnsupportedError : public Failure {
 public:
  explicit UnsupportedError(const std::string& message);
};

// A value of the wrong type where a decoded value was cast; the text is given whole,
// e.g. "type 'int' is not a subtype of type 'String' in type cast".
class TypeError : public Failure {
 public:
  explicit TypeError(const std::string& text);
  // "type '<actual>' is not a subtype of type '<expected>' in type cast"
  static TypeError cast(const std::string& actual, const std::string& expected);
};

// RangeError texts of the original runtime.
class RangeError : public Failure {
 public:
  explicit RangeError(const std::string& text);  // given whole
  // "RangeError (index): Index out of range: index should be less than <length>: <index>"
  // (or "...: no indices are valid: <index>" for an empty sequence)
  static RangeError index(long long index, long long length, const std::string& name = "index");
  // "RangeError (name): Invalid value: Not in inclusive range <min>..<max>: <value>"
  static RangeError range(long long value, long long min, long long max, const std::string& name);
};

// A file could not be read or written; the text names the operation, the path and the
// system's reason ("Cannot open file, path = '...' (OS Error: No such file or directory)").
class FileError : public Failure {
 public:
  FileError(const std::string& operation, const std::string& path, int errnoValue);
  FileError(const std::string& operation, const std::string& path, const std::string& reason);
};

// The readable text of any failure: a Failure's text, another std::exception's what(),
// or a fixed text for anything else. Never throws.
std::string describeFailure(std::exception_ptr failure) noexcept;

// The text of the exception currently being handled; call only inside a catch block.
std::string describeCurrentFailure() noexcept;

}  // namespace base
