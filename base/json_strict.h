#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/json.h"

// The strict reading rules of parseJson, for readers that take the parser's events
// themselves instead of a whole value.
namespace base {

// Parses `text` into `events`. Invalid UTF-8 anywhere in the text fails (the parser checks
// only inside strings), and every parse failure is a FormatException with a readable text.
void parseJsonEvents(std::string_view text, nlohmann::json_sax<Json>& events);

// For a json_sax parse_error: the failure as a FormatException with a readable text.
[[noreturn]] void throwJsonParseError(const nlohmann::detail::exception& failure);

// Every non-negative integer arrives as unsigned; it reads as an int64, or as a double
// when it is beyond int64.
Json jsonFromUnsigned(std::uint64_t value);

// Call before opening a container while `openContainers` are open; throws
// FormatException when that would nest deeper than kJsonMaxDepth.
void checkJsonDepth(std::size_t openContainers);

}  // namespace base
