/*
 * Walks text one character at a time with utf8::decodeAt to validate it, repair it, measure it in
 * UTF-16 units and make NULs visible. Each loop advances by the decoded length, which is at least
 * 1, so every loop ends.
 */
#include "base/strings.h"
#include "base/utf8_decoder.h"

namespace base {

bool isValidUtf8(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    // ASCII bytes skip the decode call.
    if (static_cast<unsigned char>(text[position]) < 0x80) {
      ++position;
      continue;
    }
    const auto decoded = utf8::decodeAt(text, position);
    if (!decoded.valid) return false;
    position += decoded.length;
  }
  return true;
}

std::string sanitizeUtf8(std::string_view text) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string result;
  result.reserve(text.size());
  std::size_t position = 0;
  while (position < text.size()) {
    const auto decoded = utf8::decodeAt(text, position);
    if (decoded.valid) {
      result.append(text.substr(position, decoded.length));
    } else {
      // Each maximal ill-formed subpart becomes one U+FFFD, e.g. E2 82 followed by "A" gives
      // U+FFFD then "A".
      result.append(kReplacement);
    }
    position += decoded.length;
  }
  return result;
}

std::size_t utf16Length(std::string_view text) {
  std::size_t length = 0;
  std::size_t position = 0;
  while (position < text.size()) {
    const auto decoded = utf8::decodeAt(text, position);
    // An ill-formed sequence decodes as U+FFFD and counts 1; "a" followed by U+1F600 counts 3.
    length += decoded.codePoint >= 0x10000 ? 2 : 1;
    position += decoded.length;
  }
  return length;
}

bool contains(std::string_view text, std::string_view needle) {
  return text.find(needle) != std::string_view::npos;
}

std::string withVisibleNuls(std::string_view text) {
  std::string visible;
  visible.reserve(text.size());
  for (const char c : text) {
    if (c == '\0') {
      visible += "\\u0000";
    } else {
      visible += c;
    }
  }
  return visible;
}

}  // namespace base
