// The value model: which alternative a C++ value becomes, ordered maps, and its renderings.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/value.h"

namespace engine {
namespace {

TEST(Value, KeepsEachKindApart) {
  const char* text = "on";
  // A const char* pointer stays text; it does not convert to the boolean alternative.
  EXPECT_TRUE(Value(text).isString());  // never a bool
  EXPECT_TRUE(Value("literal").isString());
  EXPECT_TRUE(Value(std::string_view("view")).isString());
  // A plain int literal becomes the 32-bit alternative, while long long and int64_t become the
  // 64-bit one.
  EXPECT_TRUE(Value(7).is<std::int32_t>());
  EXPECT_TRUE(Value(7LL).is<std::int64_t>());
  EXPECT_TRUE(Value(std::int64_t{7}).is<std::int64_t>());
  EXPECT_TRUE(Value(7.0).isDouble());
  EXPECT_TRUE(Value(nullptr).isNull());
  // Equality compares the alternative as well as the number, so 1 never equals 1.0 or a 64-bit 1.
  EXPECT_NE(Value(1), Value(1.0));
  EXPECT_NE(Value(1), Value(std::int64_t{1}));
  // A typed Int32List and a generic ValueList holding the same 1 are different values.
  EXPECT_NE(Value(Int32List{1}), Value(ValueList{1}));
}

TEST(Value, IntegerTakesTheNarrowestKind) {
  // 2147483647 and -2147483648 are the int32 limits; each value one step beyond them needs the
  // 64-bit alternative.
  EXPECT_TRUE(Value::integer(2147483647).is<std::int32_t>());
  EXPECT_TRUE(Value::integer(-2147483648LL).is<std::int32_t>());
  EXPECT_TRUE(Value::integer(2147483648LL).is<std::int64_t>());
  EXPECT_TRUE(Value::integer(-2147483649LL).is<std::int64_t>());
}

TEST(Value, ReadsIntegersOfEitherWidth) {
  // toInt64 widens a 32-bit value and accepts a 64-bit one unchanged.
  EXPECT_EQ(Value(5).toInt64(), 5);
  EXPECT_EQ(Value(std::int64_t{1} << 40).toInt64(), std::int64_t{1} << 40);
  EXPECT_EQ(Value(-3).asInt(), -3);
  // asInt returns nullopt for a double instead of converting 3.0 to 3.
  EXPECT_EQ(Value(3.0).asInt(), std::nullopt);
  // For non-integer alternatives, toInt64 throws std::bad_variant_access rather than parsing text
  // or truncating a double.
  EXPECT_THROW(Value("5").toInt64(), std::bad_variant_access);
  EXPECT_THROW(Value(5.0).toInt64(), std::bad_variant_access);
}

TEST(ValueMap, KeepsInsertionOrderAndReplacesInPlace) {
  // The initializer list fixes the starting order; a later set on an existing key replaces the
  // value without moving the key.
  ValueMap map{{"kind", "display"}, {"id", 1}};
  map.set("path", "/tmp/a.mp4");
  map.set("kind", "window");
  std::vector<std::string> keys;
  // Keys are Values themselves, so each key is read back through get<std::string>().
  for (const auto& [key, value] : map) keys.push_back(key.get<std::string>());
  EXPECT_EQ(keys, (std::vector<std::string>{"kind", "id", "path"}));
  EXPECT_EQ(*map.find("kind"), Value("window"));
  EXPECT_EQ(map.find("missing"), nullptr);
  // Keys of other kinds are found by value, not by their text.
  map.set(1, "one");
  EXPECT_EQ(*map.find(Value(1)), Value("one"));
  // Lookup by a key's kind: the 32-bit 1 stored above is found neither by a 64-bit 1 nor by the
  // text "1".
  EXPECT_EQ(map.find(Value(std::int64_t{1})), nullptr);
  EXPECT_EQ(map.find("1"), nullptr);
}

TEST(ValueMap, OrderIsPartOfEquality) {
  EXPECT_EQ(Value(ValueMap{{"a", 1}, {"b", 2}}), Value(ValueMap{{"a", 1}, {"b", 2}}));
  EXPECT_NE(Value(ValueMap{{"a", 1}, {"b", 2}}), Value(ValueMap{{"b", 2}, {"a", 1}}));
}

TEST(Value, RendersForLogsAndForErrorTexts) {
  struct Case {
    Value value;
    const char* debug;
    const char* runtime;
    const char* typeName;
  };
  // Each row gives the debug text (quoted and escaped strings, typed lists prefixed by their
  // kind), the runtime text (raw), and the type name. Both integer widths report "int", and a
  // whole double keeps its ".0".
  const Case cases[] = {
      {Value(), "null", "null", "Null"},
      {Value(true), "true", "true", "bool"},
      {Value(-4), "-4", "-4", "int"},
      {Value(std::int64_t{1} << 33), "8589934592", "8589934592", "int"},
      {Value(1.0), "1.0", "1.0", "double"},
      {Value("a\"b\n"), R"("a\"b\n")", "a\"b\n", "String"},
      {Value(ByteBuffer{1, 255}), "Uint8List[1, 255]", "[1, 255]", "Uint8List"},
      {Value(Int32List{-1}), "Int32List[-1]", "[-1]", "Int32List"},
      {Value(Int64List{}), "Int64List[]", "[]", "Int64List"},
      {Value(Float32List{0.5f}), "Float32List[0.5]", "[0.5]", "Float32List"},
      {Value(Float64List{2.0}), "Float64List[2.0]", "[2.0]", "Float64List"},
      {Value(ValueList{1, "x", nullptr}), R"([1, "x", null])", "[1, x, null]", "List"},
      {Value(ValueMap{{"ms", 1500}, {"src", nullptr}}), R"({"ms": 1500, "src": null})",
       "{ms: 1500, src: null}", "Map"},
  };
  for (const auto& c : cases) {
    // Labels any failure with the row's debug text, so the failing case can be identified.
    SCOPED_TRACE(c.debug);
    EXPECT_EQ(toDebugString(c.value), c.debug);
    EXPECT_EQ(toRuntimeString(c.value), c.runtime);
    EXPECT_EQ(c.value.typeName(), c.typeName);
  }
}

}  // namespace
}  // namespace engine
