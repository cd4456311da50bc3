/*
 * Applies the strict reading rules shared by parseJson and readers that take events: the whole
 * text must be valid UTF-8 before parsing, every parser failure becomes a FormatException without
 * the library's tag, non-negative integers become int64 or double, and a builder calls
 * checkJsonDepth before each container opens.
 */
#include "base/json_strict.h"

#include <limits>
#include <string>

#include "base/errors.h"
#include "base/strings.h"

namespace base {

namespace {

// nlohmann's texts start with "[json.exception.parse_error.101] "; the rest reads well.
std::string withoutLibraryTag(const std::string& text) {
  // Only a text starting with the tag is cut, e.g. "[json.exception.parse_error.101] syntax error"
  // becomes "syntax error"; without "] " it stays whole.
  if (text.rfind("[json.exception.", 0) == 0) {
    const std::size_t end = text.find("] ");
    if (end != std::string::npos) return text.substr(end + 2);
  }
  return text;
}

}  // namespace

void parseJsonEvents(std::string_view text, nlohmann::json_sax<Json>& events) {
  if (!isValidUtf8(text)) throw FormatException("JSON text is not valid UTF-8");
  try {
    Json::sax_parse(text.begin(), text.end(), &events);
  } catch (const Json::exception& failure) {
    throwJsonParseError(failure);
  }
}

void throwJsonParseError(const nlohmann::detail::exception& failure) {
  throw FormatException(withoutLibraryTag(failure.what()));
}

Json jsonFromUnsigned(std::uint64_t value) {
  // Up to 2^63 - 1 stays an exact integer; 2^63 and above become doubles and may lose low digits.
  if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return static_cast<std::int64_t>(value);
  }
  return static_cast<double>(value);
}

void checkJsonDepth(std::size_t openContainers) {
  // The test is >=, so with kJsonMaxDepth containers already open, opening one more throws.
  if (openContainers >= static_cast<std::size_t>(kJsonMaxDepth)) {
    throw FormatException("JSON nesting deeper than " + std::to_string(kJsonMaxDepth) +
                          " levels");
  }
}

}  // namespace base
