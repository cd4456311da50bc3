/*
 * Tests parseJson: how it types numbers, keeps key order, decodes escapes, rejects malformed or
 * too deeply nested text with FormatException, and words its failures. A number that fits a signed
 * 64-bit integer and has no fraction or exponent becomes an integer; any other number becomes a
 * double. So no parsed value is ever unsigned.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/json.h"

namespace base {
namespace {

// The int64 limits 9223372036854775807 and -9223372036854775808 stay integers, and one past either
// becomes a double. -9223372036854775809 becomes the nearest double, -9223372036854775808.0. A
// fraction or an exponent in either case makes a double even for a whole value, as with 1500.0 and
// 15e2.
TEST(JsonReader, KeepsIntegersAndDoublesApart) {
  struct Case {
    const char* text;
    bool isDouble;
    double value;
  };
  const Case cases[] = {
      {"1500", false, 1500},
      {"1500.0", true, 1500},
      {"15e2", true, 1500},
      {"15E2", true, 1500},
      {"-7", false, -7},
      {"0", false, 0},
      {"9223372036854775807", false, 9223372036854775807.0},
      {"-9223372036854775808", false, -9223372036854775808.0},
      {"9223372036854775808", true, 9223372036854775808.0},
      {"18446744073709551616", true, 18446744073709551616.0},
      {"123456789012345678901234567890", true, 1.2345678901234568e29},
      {"-9223372036854775809", true, -9223372036854775808.0},
  };
  for (const auto& [text, isDouble, value] : cases) {
    const Json parsed = parseJson(text);
    EXPECT_EQ(parsed.is_number_float(), isDouble) << text;
    EXPECT_FALSE(parsed.is_number_unsigned()) << text;
    EXPECT_EQ(parsed.get<double>(), value) << text;
  }
  // get<double> converts integers too, so one value column serves both kinds. This check reads the
  // int64 maximum back as an integer without loss.
  EXPECT_EQ(parseJson("9223372036854775807").get<std::int64_t>(),
            std::numeric_limits<std::int64_t>::max());
}

// The typing applies at any depth. 18446744073709551615 fits an unsigned 64-bit integer but not a
// signed one, so it becomes a double even inside an object inside an array.
TEST(JsonReader, NormalizesNumbersInsideContainers) {
  const Json parsed = parseJson(R"({"a":[1,{"b":18446744073709551615}]})");
  EXPECT_TRUE(parsed["a"][0].is_number_integer());
  EXPECT_FALSE(parsed["a"][0].is_number_unsigned());
  EXPECT_TRUE(parsed["a"][1]["b"].is_number_float());
}

// Members come back in written order z, a, m, not sorted. The two surrogate escapes must join into
// one character, and \/ must become a plain slash.
TEST(JsonReader, KeepsKeyOrderAndDecodesEscapes) {
  const Json parsed = parseJson(R"({"z":1,"a":2,"m":"\u00e9\ud83d\ude00\/\n"})");
  std::string keys;
  for (auto member = parsed.begin(); member != parsed.end(); ++member) keys += member.key();
  EXPECT_EQ(keys, "zam");
  EXPECT_EQ(parsed["m"], "é😀/\n");
}

// `depth` objects, each holding the next under "a", the innermost holding 1.
std::string nestedObjects(int depth) {
  std::string text;
  for (int level = 0; level < depth; ++level) text += "{\"a\":";
  return text + "1" + std::string(static_cast<std::size_t>(depth), '}');
}

// Each row must raise FormatException. The rows cover trailing content, a trailing comma, single
// quotes, two top-level values, NaN, a leading zero, bad UTF-8 inside and outside strings, a lone
// surrogate escape, comments, and nesting one level past kJsonMaxDepth with arrays and with
// objects.
TEST(JsonReader, RejectsMalformedTexts) {
  const std::string cases[] = {
      "",
      "   ",
      "{\"a\":1} x",
      "[1,]",
      "{'a':1}",
      "[1] [2]",
      "NaN",
      "01",
      "\"\xC3\x28\"",          // broken two-byte sequence in a string
      "\"\xED\xA0\x80\"",      // an encoded surrogate
      "\"\xC0\xAF\"",          // overlong '/'
      "[1] \xFF",              // invalid byte after the value
      "\"\\ud800\"",           // lone surrogate escape
      "/* comment */ 1",
      std::string(kJsonMaxDepth + 1, '[') + std::string(kJsonMaxDepth + 1, ']'),
      std::string(200000, '['),  // deep and unterminated: fails without exhausting the stack
      nestedObjects(kJsonMaxDepth + 1),
  };
  for (const std::string& text : cases) {
    // Only the first 40 characters are printed on failure, so the 200000-bracket row stays
    // readable.
    EXPECT_THROW(parseJson(text), FormatException) << text.substr(0, 40);
  }
}

TEST(JsonReader, AcceptsNestingUpToTheLimit) {
  EXPECT_NO_THROW(parseJson(nestedObjects(kJsonMaxDepth)));
  // kJsonMaxDepth - 1 arrays around one object make exactly kJsonMaxDepth levels, so arrays and
  // objects count alike toward the limit.
  std::string text = std::string(kJsonMaxDepth - 1, '[') + "{\"a\":1}" +
                     std::string(kJsonMaxDepth - 1, ']');
  const Json parsed = parseJson(text);
  const Json* inner = &parsed;
  // Steps down kJsonMaxDepth - 1 arrays by index 0 to reach the innermost object.
  for (int level = 1; level < kJsonMaxDepth; ++level) inner = &(*inner)[0];
  EXPECT_EQ((*inner)["a"], 1);
}

TEST(JsonReader, FailureTextsAreReadable) {
  const auto textOf = [](const std::string& json) {
    try {
      parseJson(json);
    } catch (const FormatException& failure) {
      return std::string(failure.what());
    }
    return std::string("no failure");
  };
  EXPECT_EQ(textOf("\"\xFF\""), "FormatException: JSON text is not valid UTF-8");
  // 600 opening brackets report the depth limit rather than the missing closers. A
  // trailing-content error must start with "FormatException: ", carry no "[json.exception" tag,
  // and give a column.
  EXPECT_EQ(textOf(std::string(600, '[')), "FormatException: JSON nesting deeper than 512 levels");
  const std::string trailing = textOf("[1] x");
  EXPECT_EQ(trailing.rfind("FormatException: ", 0), 0u) << trailing;
  EXPECT_EQ(trailing.find("[json.exception"), std::string::npos) << trailing;
  EXPECT_NE(trailing.find("column"), std::string::npos) << trailing;
}

}  // namespace
}  // namespace base
