// The standard message codec, byte for byte: golden vectors, round trips of generated
// values, and the messages the decoder must refuse.
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/codec.h"

namespace engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Both helpers go through the shared default codec, so every test in this file except the
// extension test at the end exercises the same serializer.
Bytes encode(const Value& value) { return StandardMessageCodec::instance().encodeMessage(value); }
Value decode(const Bytes& bytes) { return StandardMessageCodec::instance().decodeMessage(bytes); }

// Joins the parts in order into one buffer; the size-prefix test uses it to build the tag, the
// prefix and the payload it expects.
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// name is shown by SCOPED_TRACE when a vector fails; bytes must match the encoding exactly,
// padding included.
struct Golden {
  const char* name;
  Value value;
  Bytes bytes;
};

// Each vector is checked both ways: the value encodes to exactly these bytes, and the
// bytes decode to the value.
std::vector<Golden> goldens() {
  // Numbers are little-endian. Value::integer picks tag 3 only when the value fits in int32, but a
  // Value built from std::int64_t keeps tag 4. Tag 6 and the typed lists pad with zeros so their
  // data starts at a multiple of 4 or 8, counted from the start of the message. For example, in
  // the "odd offset" vector the float64 tag sits at offset 5, so two zeros move its data to offset
  // 8. In "already aligned" the tag sits at offset 7 and needs no padding.
  return {
      {"null", Value(), {0}},
      {"true", Value(true), {1}},
      {"false", Value(false), {2}},
      {"int32 one", Value(1), {3, 1, 0, 0, 0}},
      {"largest int32", Value::integer(2147483647), {3, 0xff, 0xff, 0xff, 0x7f}},
      {"smallest int32", Value::integer(-2147483648LL), {3, 0, 0, 0, 0x80}},
      {"one past int32", Value::integer(2147483648LL), {4, 0, 0, 0, 0x80, 0, 0, 0, 0}},
      {"one below int32", Value::integer(-2147483649LL),
       {4, 0xff, 0xff, 0xff, 0x7f, 0xff, 0xff, 0xff, 0xff}},
      {"small int64 stays int64", Value(std::int64_t{1}), {4, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"float64 padded after its tag", Value(1.0),
       {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
      {"float64 after an odd offset", Value(ValueList{Value("a"), Value(1.5)}),
       {12, 2, 7, 1, 'a', 6, 0, 0, 0, 0, 0, 0, 0, 0, 0xf8, 0x3f}},
      {"float64 already aligned", Value(ValueList{Value(1), Value(-2.0)}),
       {12, 2, 3, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0xc0}},
      {"empty string", Value(""), {7, 0}},
      {"string as UTF-8 bytes", Value("é×"), {7, 4, 0xc3, 0xa9, 0xc3, 0x97}},
      {"uint8 list unaligned", Value(ByteBuffer{1, 2, 255}), {8, 3, 1, 2, 255}},
      {"int32 list aligned to 4", Value(Int32List{1, -1}),
       {9, 2, 0, 0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}},
      {"int64 list aligned to 8", Value(Int64List{-2}),
       {10, 1, 0, 0, 0, 0, 0, 0, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
      {"float32 list aligned to 4", Value(Float32List{1.0f, -0.5f}),
       {14, 2, 0, 0, 0, 0, 0x80, 0x3f, 0, 0, 0, 0xbf}},
      {"float64 list aligned to 8", Value(Float64List{2.0}),
       {11, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}},
      {"empty int32 list still padded", Value(Int32List{}), {9, 0, 0, 0}},
      {"empty int64 list still padded", Value(Int64List{}), {10, 0, 0, 0, 0, 0, 0, 0}},
      {"empty float32 list still padded", Value(Float32List{}), {14, 0, 0, 0}},
      {"empty float64 list still padded", Value(Float64List{}), {11, 0, 0, 0, 0, 0, 0, 0}},
      {"typed list inside a list aligns from the message start",
       Value(ValueList{Value(Int32List{7})}), {12, 1, 9, 1, 7, 0, 0, 0}},
      {"empty list", Value(ValueList{}), {12, 0}},
      {"empty map", Value(ValueMap{}), {13, 0}},
      {"nested maps keep insertion order",
       Value(ValueMap{{"b", 1}, {"a", ValueMap{{"z", nullptr}, {"y", true}}}}),
       {13, 2, 7, 1, 'b', 3, 1, 0, 0, 0, 7, 1, 'a', 13, 2, 7, 1, 'z', 0, 7, 1, 'y', 1}},
      {"map with a non-string key", Value(ValueMap{{1, "x"}}), {13, 1, 3, 1, 0, 0, 0, 7, 1, 'x'}},
  };
}

// Checking both directions catches an encoder that writes extra or different bytes and a decoder
// that reads them back differently.
TEST(StandardMessageCodec, EncodesAndDecodesGoldenVectors) {
  for (const auto& golden : goldens()) {
    SCOPED_TRACE(golden.name);
    EXPECT_EQ(encode(golden.value), golden.bytes);
    EXPECT_EQ(decode(golden.bytes), golden.value);
  }
}

// Sizes below 254 take one byte. Marker 254 is followed by two bytes for sizes up to 65535. Marker
// 255 is followed by four bytes. For example, 254 itself gets {254, 254, 0}, and 65536 becomes
// 0x00010000, written as {255, 0, 0, 1, 0}.
TEST(StandardMessageCodec, SizePrefixGrowsAtItsBoundaries) {
  struct Case {
    std::size_t size;
    Bytes prefix;  // after the tag
  };
  const Case cases[] = {
      {253, {253}},
      {254, {254, 254, 0}},
      {65535, {254, 0xff, 0xff}},
      {65536, {255, 0, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    // A single repeated letter keeps the expected payload a plain run of one byte.
    const std::string text(c.size, 'q');
    const Bytes bytes = encode(Value(text));
    const Bytes expected = concat({{7}, c.prefix, Bytes(c.size, 'q')});
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(decode(bytes), Value(text));

    // Lists count elements with the same prefix.
    const Bytes list = encode(Value(ValueList(c.size, Value())));
    // Only the tag and the count are compared; the null elements that follow are not what this
    // case is about.
    EXPECT_EQ(Bytes(list.begin(), list.begin() + 1 + c.prefix.size()), concat({{12}, c.prefix}));
  }
}

TEST(StandardMessageCodec, ReadsALargeIntegerAsItsText) {
  // Tag 5 carries a large integer as its characters, and the decoder hands it back as an ordinary
  // string value.
  EXPECT_EQ(decode({5, 3, '1', 'f', 'f'}), Value("1ff"));
}

// An empty message decodes to null rather than being refused; an empty method call, in contrast,
// is refused further down.
TEST(StandardMessageCodec, EmptyMessageIsNull) { EXPECT_TRUE(decode({}).isNull()); }

TEST(StandardMessageCodec, ADuplicateMapKeyKeepsTheFirstPositionAndTheLastValue) {
  // Three entries: "a" to 1, "b" to null, then "a" again to true. The second "a" overwrites the
  // value but keeps the position of the first.
  const Value decoded = decode({13, 3, 7, 1, 'a', 3, 1, 0, 0, 0, 7, 1, 'b', 0, 7, 1, 'a', 1});
  EXPECT_EQ(decoded, Value(ValueMap{{"a", true}, {"b", nullptr}}));
}

// Random values of every alternative, nested a few levels, with string and list sizes that
// cross the one-byte size prefix and doubles from random bit patterns.
class ValueGenerator {
 public:
  // A fixed seed makes every run produce the same sequence of values, so a failure can be
  // reproduced.
  explicit ValueGenerator(std::uint32_t seed) : random_(seed) {}

  Value next(int depth = 0) {
    // Kinds 11 (list) and 12 (map) are only drawn below depth 3, so nesting never goes deeper than
    // three containers.
    const int kinds = depth < 3 ? 13 : 11;
    switch (pick(0, kinds - 1)) {
      case 0: return Value();
      case 1: return Value(pick(0, 1) == 1);
      // Truncating the full 32-bit draw covers negative int32 values as well as positive ones.
      case 2: return Value(static_cast<std::int32_t>(random_()));
      case 3: return Value(static_cast<std::int64_t>(wide()));
      case 4: return Value(finiteDouble());
      case 5: return Value(text());
      case 6: return Value(numbers<std::uint8_t>([&] { return static_cast<std::uint8_t>(random_()); }));
      case 7: return Value(numbers<std::int32_t>([&] { return static_cast<std::int32_t>(random_()); }));
      case 8: return Value(numbers<std::int64_t>([&] { return static_cast<std::int64_t>(wide()); }));
      case 9: return Value(numbers<float>([&] { return static_cast<float>(finiteDouble()); }));
      case 10: return Value(numbers<double>([&] { return finiteDouble(); }));
      case 11: {
        ValueList list;
        // Up to five children per container, each one level deeper.
        for (int i = pick(0, 5); i > 0; --i) list.push_back(next(depth + 1));
        return Value(std::move(list));
      }
      default: {
        ValueMap map;
        // Keys are arbitrary values too, including lists and maps, which exercises maps with keys
        // that are not strings.
        for (int i = pick(0, 5); i > 0; --i) map.set(next(depth + 1), next(depth + 1));
        return Value(std::move(map));
      }
    }
  }

 private:
  // The bounds of the distribution are inclusive.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  // Two 32-bit draws are combined so that every 64-bit pattern, including the sign bit, can occur.
  std::uint64_t wide() { return (std::uint64_t{random_()} << 32) | random_(); }
  // About one length in ten lands in 250 to 300, which straddles the 253/254 switch from a
  // one-byte to a three-byte size prefix.
  std::size_t length() { return pick(0, 9) == 0 ? pick(250, 300) : pick(0, 12); }
  double finiteDouble() {
    // NaNs and infinities are drawn again, so only finite doubles reach the round-trip
    // comparisons.
    for (;;) {
      const double d = std::bit_cast<double>(wide());
      if (std::isfinite(d)) return d;
    }
  }
  std::string text() {
    std::string s(length(), '\0');
    // Any byte value is allowed, so the strings need not be valid UTF-8.
    for (char& c : s) c = static_cast<char>(pick(0, 255));
    return s;
  }
  template <typename T, typename Make>
  std::vector<T> numbers(Make make) {
    // Shares the length distribution with text(), so typed lists also cross the size-prefix
    // boundary.
    std::vector<T> v(length());
    for (T& x : v) x = make();
    return v;
  }

  std::mt19937 random_;
};

TEST(StandardMessageCodec, DecodeOfEncodeGivesTheValueBack) {
  ValueGenerator generator(20261212);
  const auto& methods = StandardMethodCodec::instance();
  for (int i = 0; i < 2000; ++i) {
    const Value value = generator.next();
    // Printing the value means a failing iteration shows exactly what failed to round-trip.
    SCOPED_TRACE(toDebugString(value));
    ASSERT_EQ(decode(encode(value)), value);
    // Arguments of a call start after the method name, so their alignment shifts.
    const MethodCall decoded = methods.decodeMethodCall(methods.encodeMethodCall({"m", value}));
    ASSERT_EQ(decoded.arguments, value);
    ASSERT_EQ(std::get<Value>(methods.decodeEnvelope(methods.encodeSuccessEnvelope(value))), value);
  }
}

// Every case runs out of input, breaks a structural rule, or leaves bytes unread, and each must
// raise CodecError rather than return a partial value.
TEST(StandardMessageCodec, RefusesMalformedMessages) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  std::vector<Case> cases = {
      {"truncated int32", {3, 1, 0, 0}},
      {"truncated int64", {4, 1, 0, 0, 0, 0, 0, 0}},
      {"float64 padding cut off", {6, 0, 0}},
      {"truncated float64", {6, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"truncated size prefix", {7, 254, 1}},
      {"string longer than the message", {7, 5, 'a', 'b'}},
      {"byte list longer than the message", {8, 255, 0, 0, 0, 1}},
      {"int32 list longer than the message", {9, 254, 0xff, 0xff, 0}},
      {"float64 list longer than the message", {11, 255, 0xff, 0xff, 0xff, 0xff, 0, 0, 0}},
      {"list count far beyond the message", {12, 255, 0xff, 0xff, 0xff, 0xff}},
      {"map count far beyond the message", {13, 255, 0xff, 0xff, 0xff, 0xff, 0, 0}},
      {"map with a key but no value", {13, 1, 0}},
      {"unknown tag", {15}},
      {"extension tag without an extension", {128}},
      {"trailing bytes", {0, 0}},
  };
  Bytes deep;
  // Each level is a one-element list, and the innermost element is null. Refusing this means the
  // decoder limits nesting depth somewhere below 600.
  for (int i = 0; i < 600; ++i) deep.insert(deep.end(), {12, 1});
  deep.push_back(0);
  cases.push_back({"lists nested 600 deep", deep});

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(decode(c.bytes), CodecError);
  }
}

// A call is the method name as a string followed by the arguments value. In the seek call, 1500 is
// 0x05dc, written as 0xdc, 0x05. Empty arguments encode as null (0).
TEST(StandardMethodCodec, EncodesCallsAndEnvelopes) {
  const auto& codec = StandardMethodCodec::instance();
  EXPECT_EQ(codec.encodeMethodCall({"seek", ValueMap{{"ms", 1500}}}),
            (Bytes{7, 4, 's', 'e', 'e', 'k', 13, 1, 7, 2, 'm', 's', 3, 0xdc, 0x05, 0, 0}));
  EXPECT_EQ(codec.encodeMethodCall({"stop", {}}), (Bytes{7, 4, 's', 't', 'o', 'p', 0}));
  // A success envelope is a 0 byte followed by the value. For 0.5 the tag sits at offset 1, so six
  // zeros pad it to offset 8.
  EXPECT_EQ(codec.encodeSuccessEnvelope(Value(true)), (Bytes{0, 1}));
  EXPECT_EQ(codec.encodeSuccessEnvelope(Value(0.5)),
            (Bytes{0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xe0, 0x3f}));
  // An error envelope is 1, the code, the message (or null), then the details; these encodings
  // write nothing after the details.
  EXPECT_EQ(codec.encodeErrorEnvelope({"bad_args", "no", {}}),
            (Bytes{1, 7, 8, 'b', 'a', 'd', '_', 'a', 'r', 'g', 's', 7, 2, 'n', 'o', 0}));
  EXPECT_EQ(codec.encodeErrorEnvelope({"x", std::nullopt, Value(1)}),
            (Bytes{1, 7, 1, 'x', 0, 3, 1, 0, 0, 0}));
}

TEST(StandardMethodCodec, DecodesErrorEnvelopes) {
  const auto& codec = StandardMethodCodec::instance();
  struct Case {
    const char* name;
    Bytes bytes;
    std::string code;
    std::optional<std::string> message;
    Value details;
  };
  const Case cases[] = {
      {"code and message", {1, 7, 1, 'c', 7, 1, 'm', 0}, "c", "m", {}},
      {"null message, details", {1, 7, 1, 'c', 0, 3, 2, 0, 0, 0}, "c", std::nullopt, Value(2)},
      {"with a stack trace", {1, 7, 1, 'c', 0, 0, 7, 2, 'a', 't'}, "c", std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = codec.decodeEnvelope(c.bytes);
    const auto* error = std::get_if<MethodError>(&decoded);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, c.code);
    EXPECT_EQ(error->message, c.message);
    EXPECT_EQ(error->details, c.details);
  }
}

TEST(StandardMethodCodec, RefusesMalformedCallsAndEnvelopes) {
  const auto& codec = StandardMethodCodec::instance();
  // Decoding a call requires a string name, an arguments value, and nothing after it.
  const std::pair<const char*, Bytes> calls[] = {
      {"empty call", {}},
      {"name only", {7, 1, 'm'}},
      {"name that is not a string", {3, 1, 0, 0, 0, 0}},
      {"bytes after the arguments", {7, 1, 'm', 0, 0}},
  };
  for (const auto& [name, bytes] : calls) {
    SCOPED_TRACE(name);
    EXPECT_THROW(codec.decodeMethodCall(bytes), CodecError);
  }
  // Envelope kinds other than 0 and 1 are refused. An error needs code, message and details, and
  // allows at most one trailing string.
  const std::pair<const char*, Bytes> envelopes[] = {
      {"empty envelope", {}},
      {"unknown envelope kind", {2, 0}},
      {"success with trailing bytes", {0, 0, 0}},
      {"error code that is not a string", {1, 3, 1, 0, 0, 0, 0, 0}},
      {"error message that is not a string", {1, 7, 1, 'c', 1, 0}},
      {"error without details", {1, 7, 1, 'c', 0}},
      {"stack trace that is not a string", {1, 7, 1, 'c', 0, 0, 1}},
      {"bytes after the stack trace", {1, 7, 1, 'c', 0, 0, 0, 0}},
  };
  for (const auto& [name, bytes] : envelopes) {
    SCOPED_TRACE(name);
    EXPECT_THROW(codec.decodeEnvelope(bytes), CodecError);
  }
}

// An extension reads its own tags; values nested in standard lists reach it too.
class TaggedSerializer : public StandardCodecSerializer {
 public:
  // Tag 128 consumes one payload byte. Every other tag is passed to the base class, which is how
  // values nested inside a standard list still arrive here.
  Value readValueOfType(std::uint8_t tag, ByteReader& in) const override {
    if (tag == 128) return Value("extension " + std::to_string(in.getByte()));
    return StandardCodecSerializer::readValueOfType(tag, in);
  }
};

TEST(StandardMessageCodec, ExtensionSerializerReadsItsOwnTags) {
  const TaggedSerializer serializer;
  // The codec decodes through the given serializer instead of the default one.
  const StandardMessageCodec codec(serializer);
  EXPECT_EQ(codec.decodeMessage(Bytes{12, 2, 128, 7, 1}),
            Value(ValueList{Value("extension 7"), Value(true)}));
  // Tag 129 is not claimed by the extension, so the base class refuses it.
  EXPECT_THROW(codec.decodeMessage(Bytes{129}), CodecError);
}

}  // namespace
}  // namespace engine
