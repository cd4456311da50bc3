#include <cstdint>
#include <limits>
#include <string>

#include "base/errors.h"
#include "base/json.h"
#include "base/strings.h"

namespace base {

namespace {

// nlohmann's texts start with "[json.exception.parse_error.101] "; the rest reads well.
std::string withoutLibraryTag(const std::string& text) {
  if (text.rfind("[json.exception.", 0) == 0) {
    const std::size_t end = text.find("] ");
    if (end != std::string::npos) return text.substr(end + 2);
  }
  return text;
}

// Every non-negative integer arrives unsigned; keep it signed when it fits, else it is a
// double as in the original runtime.
void normalizeNumber(Json& value) {
  if (!value.is_number_unsigned()) return;
  const auto unsignedValue = value.get<std::uint64_t>();
  if (unsignedValue <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    value = static_cast<std::int64_t>(unsignedValue);
  } else {
    value = static_cast<double>(unsignedValue);
  }
}

}  // namespace

Json parseJson(std::string_view text) {
  // nlohmann validates UTF-8 inside strings only; checking the whole text first also gives
  // one clear message for every encoding fault.
  if (!isValidUtf8(text)) throw FormatException("JSON text is not valid UTF-8");

  // The parser itself keeps its nesting on the heap, so a deep text cannot overflow the
  // stack; the callback sees every container start with the depth of its parent.
  const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event,
                                                Json& parsed) {
    if (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) {
      if (depth >= kJsonMaxDepth) {
        throw FormatException("JSON nesting deeper than " + std::to_string(kJsonMaxDepth) +
                              " levels");
      }
    } else if (event == Json::parse_event_t::value) {
      normalizeNumber(parsed);
    }
    return true;
  };

  try {
    return Json::parse(text.begin(), text.end(), limitDepth);
  } catch (const Json::exception& failure) {
    throw FormatException(withoutLibraryTag(failure.what()));
  }
}

}  // namespace base
