/*
 * Tests writeJson in its compact and pretty styles: the text of scalars, the layout of arrays and
 * objects, escaping in keys and strings, refusal of values JSON cannot express, and round trips
 * through parseJson. Scalars must read the same in both styles; only containers are laid out
 * differently.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/json.h"

namespace base {
namespace {

// Json is built implicitly from each double, integer, nullptr, boolean or string in the table.
struct ScalarCase {
  Json value;
  const char* expected;
};

TEST(JsonWriter, WritesScalarsInTheRuntimeForm) {
  const ScalarCase cases[] = {
      {1.0, "1.0"},
      {0.1, "0.1"},
      {1e-7, "1e-7"},
      {1e16, "10000000000000000.0"},
      {1e21, "1e+21"},
      {-0.0, "-0.0"},
      {1500.0, "1500.0"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
      {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
      {nullptr, "null"},
      {true, "true"},
      {false, "false"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
      {std::string("nul\0end", 7), R"("nul\u0000end")"},
      {"a/b", R"("a/b")"},
      {"Zoë — 東京 😀", R"("Zoë — 東京 😀")"},
      {"bad \xC3 byte", "\"bad \xEF\xBF\xBD byte\""},
  };
  for (const auto& [value, expected] : cases) {
    // dump() labels a failing row without going through writeJson itself.
    EXPECT_EQ(writeJson(value, JsonStyle::compact), expected) << value.dump();
    EXPECT_EQ(writeJson(value, JsonStyle::pretty), expected) << value.dump();
  }
}

// Keys come out in insertion order. Pretty style indents two spaces per level, puts ": " after
// keys and one item per line, and writes empty containers as [] and {} on one line, with no
// trailing newline.
TEST(JsonWriter, LaysOutContainersInBothStyles) {
  Json value = Json::object();
  value["name"] = "take";
  value["empty list"] = Json::array();
  value["empty map"] = Json::object();
  value["list"] = Json::array({1, 2.5, Json::array({true})});
  value["map"] = Json::object();
  value["map"]["z"] = nullptr;
  value["map"]["a"] = "first z, then a";

  EXPECT_EQ(writeJson(value, JsonStyle::compact),
            R"({"name":"take","empty list":[],"empty map":{},"list":[1,2.5,[true]],)"
            R"("map":{"z":null,"a":"first z, then a"}})");
  EXPECT_EQ(writeJson(value, JsonStyle::pretty),
            "{\n"
            "  \"name\": \"take\",\n"
            "  \"empty list\": [],\n"
            "  \"empty map\": {},\n"
            "  \"list\": [\n"
            "    1,\n"
            "    2.5,\n"
            "    [\n"
            "      true\n"
            "    ]\n"
            "  ],\n"
            "  \"map\": {\n"
            "    \"z\": null,\n"
            "    \"a\": \"first z, then a\"\n"
            "  }\n"
            "}");
  EXPECT_EQ(writeJson(Json::array(), JsonStyle::pretty), "[]");
  EXPECT_EQ(writeJson(Json::object(), JsonStyle::pretty), "{}");
}

TEST(JsonWriter, EscapesKeysLikeStrings) {
  Json value = Json::object();
  value["line\nbreak \"q\""] = 1;
  // Keys go through the same escaping as string values.
  EXPECT_EQ(writeJson(value, JsonStyle::compact), R"({"line\nbreak \"q\"":1})");
}

// NaN, either infinity (even nested in an array) and binary values have no JSON text, so writeJson
// raises ArgumentError for them.
TEST(JsonWriter, RefusesValuesJsonCannotHold) {
  const Json cases[] = {
      std::numeric_limits<double>::quiet_NaN(),
      std::numeric_limits<double>::infinity(),
      Json::array({1, -std::numeric_limits<double>::infinity()}),
      Json::binary({1, 2}),
  };
  for (const Json& value : cases) {
    EXPECT_THROW(writeJson(value, JsonStyle::compact), ArgumentError) << value.dump();
  }
}

// The doubles include the smallest subnormal and the largest finite double. Parsing the written
// text must give an equal value, and writing that value again must give the same text. The second
// check catches a number changing kind, for example 1.0 coming back as the integer 1, which would
// be written without ".0".
TEST(JsonWriter, WrittenTextReadsBackToTheSameValue) {
  Json value = Json::object();
  value["doubles"] = Json::array({0.1, 1e-7, 1e21, 5e-324, 1.7976931348623157e308, -2.5, 1.0});
  value["integers"] = Json::array({0, -1, std::numeric_limits<std::int64_t>::max()});
  value["text"] = std::string("tab\t ctl\x02 quote\" slash/ é 😀");
  value["nested"] = Json::object({{"b", Json::array()}, {"a", Json::object()}});
  for (const JsonStyle style : {JsonStyle::compact, JsonStyle::pretty}) {
    const Json back = parseJson(writeJson(value, style));
    EXPECT_EQ(back, value);
    EXPECT_EQ(writeJson(back, style), writeJson(value, style));
  }
}

}  // namespace
}  // namespace base
