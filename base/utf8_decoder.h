#pragma once

#include <cstddef>
#include <string_view>

// Step-by-step UTF-8 decoding shared by the string helpers.
namespace base::utf8 {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct DecodedCharacter {
  char32_t codePoint;  // kReplacementCharacter when !valid
  std::size_t length;  // bytes consumed, at least 1
  bool valid;
};

// Decodes the character starting at `position` (< text.size()). An ill-formed sequence
// consumes its maximal subpart (the longest prefix of a well-formed sequence, at least one
// byte), so that each one is replaced by a single U+FFFD.
inline DecodedCharacter decodeAt(std::string_view text, std::size_t position) {
  const auto byteAt = [&](std::size_t index) {
    return static_cast<unsigned char>(text[index]);
  };
  const unsigned char lead = byteAt(position);
  if (lead < 0x80) return {lead, 1, true};

  // Table of well-formed sequences: the allowed range of the second byte depends on the
  // lead byte (this excludes overlongs, surrogates and values past U+10FFFF).
  int continuationCount = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  char32_t codePoint = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuationCount = 1;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuationCount = 2;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) secondLow = 0xA0;
    if (lead == 0xED) secondHigh = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuationCount = 3;
    codePoint = lead & 0x07;
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;
  } else {
    return {kReplacementCharacter, 1, false};
  }

  for (int index = 1; index <= continuationCount; ++index) {
    const std::size_t at = position + static_cast<std::size_t>(index);
    if (at >= text.size()) return {kReplacementCharacter, static_cast<std::size_t>(index), false};
    const unsigned char byte = byteAt(at);
    const unsigned char low = index == 1 ? secondLow : 0x80;
    const unsigned char high = index == 1 ? secondHigh : 0xBF;
    if (byte < low || byte > high) {
      return {kReplacementCharacter, static_cast<std::size_t>(index), false};
    }
    codePoint = (codePoint << 6) | (byte & 0x3F);
  }
  return {codePoint, static_cast<std::size_t>(continuationCount) + 1, true};
}

}  // namespace base::utf8
