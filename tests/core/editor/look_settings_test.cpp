/*
 * Tests LookSettings, the look options kept in stored JSON. fromJson truncates numbers toward
 * zero, clamps huge ones, fills absent or null keys with defaults and throws base::TypeError on a
 * value of the wrong type; toJson writes the keys in a fixed order that fromJson reads back;
 * copyWith replaces chosen fields, and burnIn yields the values sent for burning in only when a
 * ground is set.
 */
#include "core/editor/look_settings.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/json.h"

namespace {

using core::LookSettings;
using engine::Value;
using engine::ValueMap;

// The defaults shown are ground 0, paddingPx 32, cornerRadiusPx 12 and both flags false. A
// top-level null reads like {}; 2.9 gives 2 and -3.7 gives -3, 1e30 clamps to INT64_MAX, and
// unknown keys are ignored.
TEST(LookSettingsTest, ReadsTheStoredFormTruncatingNumbersAndDefaultingGaps) {
  struct Case {
    const char* json;
    LookSettings expected;
  };
  const std::vector<Case> cases = {
      {"null", LookSettings{}},
      {"{}", LookSettings{}},
      {R"({"ground": null, "paddingPx": null, "autoZoom": null})", LookSettings{}},
      {R"({"ground": 2, "paddingPx": 0, "cornerRadiusPx": 40, "autoZoom": true,
           "smoothCursor": true})",
       LookSettings{2, 0, 40, true, true}},
      {R"({"ground": 2.9, "paddingPx": -3.7, "cornerRadiusPx": 1e30})",
       LookSettings{2, -3, INT64_MAX, false, false}},
      {R"({"smoothCursor": true, "other": "kept elsewhere"})",
       LookSettings{0, 32, 12, false, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookSettings::fromJson(base::parseJson(c.json)), c.expected) << c.json;
  }
}

// Numeric fields take any number but nothing else, a flag does not take a number, and a top level
// that is not an object fails; the message is compared exactly.
TEST(LookSettingsTest, RefusesValuesOfAnotherType) {
  struct Case {
    const char* json;
    const char* text;
  };
  const std::vector<Case> cases = {
      {R"({"ground": "2"})", "type 'String' is not a subtype of type 'num?' in type cast"},
      {R"({"paddingPx": true})", "type 'bool' is not a subtype of type 'num?' in type cast"},
      {R"({"autoZoom": 1})", "type 'int' is not a subtype of type 'bool?' in type cast"},
      {R"([1, 2])",
       "type 'List<dynamic>' is not a subtype of type 'Map<String, dynamic>?' in type cast"},
  };
  for (const Case& c : cases) {
    try {
      LookSettings::fromJson(base::parseJson(c.json));
      ADD_FAILURE() << c.json << " was read";
    } catch (const base::TypeError& error) {
      EXPECT_STREQ(error.what(), c.text) << c.json;
    }
  }
}

// The order is ground, paddingPx, cornerRadiusPx, autoZoom, smoothCursor.
TEST(LookSettingsTest, WritesTheStoredFormInOrderAndReadsItBack) {
  const LookSettings look{3, 8, 20, true, false};
  EXPECT_EQ(base::writeJson(look.toJson(), base::JsonStyle::compact),
            R"({"ground":3,"paddingPx":8,"cornerRadiusPx":20,"autoZoom":true,"smoothCursor":false})");
  EXPECT_EQ(LookSettings::fromJson(look.toJson()), look);
}

// Fields left unset in the change list keep their values, so an empty list gives back an equal
// value.
TEST(LookSettingsTest, CopyWithReplacesOnlyTheNamedFields) {
  const LookSettings look{2, 48, 6, true, true};
  EXPECT_EQ(look.copyWith({.paddingPx = 0}), (LookSettings{2, 0, 6, true, true}));
  EXPECT_EQ(look.copyWith({.ground = 0, .smoothCursor = false}),
            (LookSettings{0, 48, 6, true, false}));
  EXPECT_EQ(look.copyWith({}), look);
}

// A ground of zero or below sends nothing; 1 and 2 each have their own colour, and 3 and anything
// above share one. The map carries padding and corner radius but neither flag.
TEST(LookSettingsTest, BurnInSendsTheGroundColourOrNothing) {
  struct Case {
    std::int64_t ground;
    std::optional<std::string> color;
  };
  const std::vector<Case> cases = {
      {0, std::nullopt}, {-4, std::nullopt}, {1, "#dbd5c9"},
      {2, "#c8cfd6"},    {3, "#211f1b"},      {7, "#211f1b"},
  };
  for (const Case& c : cases) {
    // The corner radius of 12 comes from the defaults.
    const auto map = LookSettings{}.copyWith({.ground = c.ground, .paddingPx = 16}).burnIn();
    if (!c.color) {
      EXPECT_EQ(map, std::nullopt) << c.ground;
      continue;
    }
    ASSERT_TRUE(map) << c.ground;
    EXPECT_EQ(*map, (ValueMap{{"ground", *c.color},
                              {"paddingPx", Value::integer(16)},
                              {"cornerRadiusPx", Value::integer(12)}}))
        << c.ground;
  }
}

}  // namespace
