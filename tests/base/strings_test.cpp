#include <string>

#include <gtest/gtest.h>

#include "base/strings.h"

namespace base {
namespace {

TEST(Utf8, ValidatesAndSanitizesWithOneReplacementPerMaximalSubpart) {
  struct Case {
    std::string text;
    bool valid;
    std::string sanitized;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"", true, ""},
      {"plain ascii", true, "plain ascii"},
      {"é 東 😀", true, "é 東 😀"},
      {std::string("a\0b", 3), true, std::string("a\0b", 3)},
      {"\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},               // U+10FFFF
      {"\x80", false, fffd},                                        // lone continuation
      {"a\xC3", false, "a" + fffd},                                 // truncated at the end
      {"\xC0\xAF", false, fffd + fffd},                             // overlong: two bytes bad
      {"\xE0\x80\xAF", false, fffd + fffd + fffd},                  // overlong three-byte
      {"\xED\xA0\x80", false, fffd + fffd + fffd},                  // surrogate U+D800
      {"\xF4\x90\x80\x80", false, fffd + fffd + fffd + fffd},       // past U+10FFFF
      {"\xF5\x80", false, fffd + fffd},
      {"\xE2\x82x", false, fffd + "x"},                             // subpart of "€" is one
      {"\xF0\x9F\x98", false, fffd},                                // subpart of "😀" is one
      {"\xF0\x9F\x98\xF0\x9F\x98\x80", false, fffd + "😀"},
      {"\xFF\xFE", false, fffd + fffd},
  };
  for (const auto& [text, valid, sanitized] : cases) {
    EXPECT_EQ(isValidUtf8(text), valid) << text;
    EXPECT_EQ(sanitizeUtf8(text), sanitized) << text;
    EXPECT_TRUE(isValidUtf8(sanitizeUtf8(text))) << text;
  }
}

TEST(Utf8, CountsUtf16CodeUnits) {
  EXPECT_EQ(utf16Length(""), 0u);
  EXPECT_EQ(utf16Length("abc"), 3u);
  EXPECT_EQ(utf16Length("é東"), 2u);
  EXPECT_EQ(utf16Length("a😀b"), 4u);      // outside the BMP: a surrogate pair
  EXPECT_EQ(utf16Length("👩‍👩‍👧"), 8u);        // three pairs joined by two U+200D
  EXPECT_EQ(utf16Length("a\xC3"), 2u);     // a broken byte counts as its replacement
}

TEST(Trim, RemovesTheRuntimeWhitespaceSetOnly) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  const Case cases[] = {
      {"", ""},
      {"  a b  ", "a b"},
      {"\t\n\v\f\rx\r\n", "x"},
      {"\u00A0x\u00A0", "x"},
      {"\u3000全角\u3000", "全角"},
      {"\uFEFFbom\uFEFF", "bom"},
      {"\u0085\u1680\u2000\u200A\u2028\u2029\u202F\u205Fx\u2005", "x"},
      {"\u200Bx\u200B", "\u200Bx\u200B"},  // zero-width space is not white
      {"\u180Ex", "\u180Ex"},              // nor the Mongolian vowel separator
      {" inner \u3000 space ", "inner \u3000 space"},
      {" \xC3 ", "\xC3"},                  // a broken byte is kept
      {"\u00A0\u3000 \uFEFF", ""},
  };
  for (const auto& [text, trimmed] : cases) {
    EXPECT_EQ(trim(text), trimmed) << text;
    EXPECT_EQ(isWhitespaceOnly(text), trimmed.empty()) << text;
  }
}

TEST(LowerCase, UsesRootLocaleFullLowerCasing) {
  struct Case {
    std::string text;
    std::string lowered;
  };
  const Case cases[] = {
      {"Hello, World 42", "hello, world 42"},
      {"ÄÖÜ İ", "äöü i̇"},          // dotted capital I becomes i + U+0307 outside Turkish
      {"I", "i"},                  // no Turkish dotless rule in the root locale
      {"ΣΑΣ", "σας"},              // final sigma
      {"ǅ", "ǆ"},
      {"😀 ẞ", "😀 ß"},
      {"", ""},
  };
  for (const auto& [text, lowered] : cases) EXPECT_EQ(toLowerCase(text), lowered) << text;
}

TEST(Contains, MatchesBytes) {
  EXPECT_TRUE(contains("take 東京 one", "東京"));
  EXPECT_TRUE(contains("abc", ""));
  EXPECT_FALSE(contains("abc", "C"));
  EXPECT_FALSE(contains("", "a"));
}

}  // namespace
}  // namespace base
