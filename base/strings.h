#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 strings measured and changed as the original runtime did.
namespace base {

// True when `text` is well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view text);

// `text` with every ill-formed sequence replaced by U+FFFD.
std::string sanitizeUtf8(std::string_view text);

// Length in UTF-16 code units (a character outside the BMP counts 2).
std::size_t utf16Length(std::string_view text);

// Whitespace removed at both ends, by the runtime's whitespace set (U+0009..000D, 0020,
// 0085, 00A0, 1680, 2000..200A, 2028, 2029, 202F, 205F, 3000, FEFF).
std::string trim(std::string_view text);
bool isWhitespaceOnly(std::string_view text);

// ICU's root-locale full lower-casing.
std::string toLowerCase(std::string_view text);

// Whether `text` contains `needle` as bytes (both UTF-8).
bool contains(std::string_view text, std::string_view needle);

// `text` with every NUL written as "\u0000", for texts that travel as C strings (an
// exception's what()), which would end at the first NUL.
std::string withVisibleNuls(std::string_view text);

}  // namespace base
