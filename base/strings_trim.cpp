#include "base/strings.h"
#include "base/utf8_decoder.h"

namespace base {

namespace {

bool isRuntimeWhitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

}  // namespace

std::string trim(std::string_view text) {
  // Walks forward once, remembering where the first and last non-white characters are; an
  // ill-formed byte counts as non-white, so it is kept as it was.
  std::size_t begin = text.size();
  std::size_t end = 0;
  std::size_t position = 0;
  while (position < text.size()) {
    const auto decoded = utf8::decodeAt(text, position);
    if (!decoded.valid || !isRuntimeWhitespace(decoded.codePoint)) {
      if (begin == text.size()) begin = position;
      end = position + decoded.length;
    }
    position += decoded.length;
  }
  if (begin >= end) return {};
  return std::string(text.substr(begin, end - begin));
}

bool isWhitespaceOnly(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    const auto decoded = utf8::decodeAt(text, position);
    if (!decoded.valid || !isRuntimeWhitespace(decoded.codePoint)) return false;
    position += decoded.length;
  }
  return true;
}

}  // namespace base
