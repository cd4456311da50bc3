/*
 * Turns Values into text in two styles and implements the insertion-ordered ValueMap and the
 * integer helpers. render walks a Value with std::visit over its storage and recurses into lists
 * and maps. The debug style quotes and escapes strings and prefixes typed lists with their type
 * name, so that differences stay visible. The runtime style prints strings raw and all lists
 * alike. ValueMap keeps its entries in a vector and finds keys by linear scan, so lookups and set
 * take time in proportion to the number of entries.
 */
#include "engine/value.h"

#include <limits>
#include <ostream>

#include "base/numbers.h"
#include "engine/overloaded.h"

namespace engine {

namespace {

// Strings quoted and escaped so that a log line shows exactly what crossed the channel.
void appendQuoted(std::string& out, const std::string& text) {
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u00";
          // c is below 0x20 here, so the high hex digit is 0 or 1.
          out += kHex[(c >> 4) & 0xf];
          out += kHex[c & 0xf];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

enum class Rendering { debug, runtime };

void render(std::string& out, const Value& value, Rendering style);

template <typename Number>
void renderNumbers(std::string& out, const std::vector<Number>& numbers) {
  out += '[';
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) out += ", ";
    // Float32List elements are widened to double and go through the same formatter as double
    // values; integer lists use std::to_string.
    if constexpr (std::is_floating_point_v<Number>) {
      out += base::doubleToString(static_cast<double>(numbers[i]));
    } else {
      out += std::to_string(numbers[i]);
    }
  }
  out += ']';
}

// The debug rendering names typed lists so that an Int32List and a List of ints differ in a
// test failure; the runtime rendering prints every list alike, as the original runtime did.
template <typename Number>
void renderTypedList(std::string& out, const char* name, const std::vector<Number>& numbers,
                     Rendering style) {
  // For example, an Int32List of 1 and 2 renders as "Int32List[1, 2]" in the debug style and as
  // "[1, 2]" in the runtime style.
  if (style == Rendering::debug) out += name;
  renderNumbers(out, numbers);
}

void render(std::string& out, const Value& value, Rendering style) {
  std::visit(
      Overloaded{
          [&](std::monostate) { out += "null"; },
          [&](bool v) { out += v ? "true" : "false"; },
          [&](std::int32_t v) { out += std::to_string(v); },
          [&](std::int64_t v) { out += std::to_string(v); },
          [&](double v) { out += base::doubleToString(v); },
          [&](const std::string& v) {
            // A map with key "a" and value 1 renders as {"a": 1} in the debug style and as {a: 1}
            // in the runtime style, so the runtime form cannot tell the string "1" from the int 1.
            if (style == Rendering::debug) {
              appendQuoted(out, v);
            } else {
              out += v;
            }
          },
          [&](const ByteBuffer& v) { renderTypedList(out, "Uint8List", v, style); },
          [&](const Int32List& v) { renderTypedList(out, "Int32List", v, style); },
          [&](const Int64List& v) { renderTypedList(out, "Int64List", v, style); },
          [&](const Float32List& v) { renderTypedList(out, "Float32List", v, style); },
          [&](const Float64List& v) { renderTypedList(out, "Float64List", v, style); },
          [&](const ValueList& v) {
            out += '[';
            for (std::size_t i = 0; i < v.size(); ++i) {
              if (i > 0) out += ", ";
              render(out, v[i], style);
            }
            out += ']';
          },
          [&](const ValueMap& v) {
            out += '{';
            bool first = true;
            // Entries are printed in their stored order, which is insertion order because set
            // appends new keys.
            for (const auto& [key, item] : v) {
              if (!first) out += ", ";
              first = false;
              render(out, key, style);
              out += ": ";
              render(out, item, style);
            }
            out += '}';
          },
      },
      value.storage());
}

}  // namespace

// Goes through set, so a repeated key keeps the position of its first occurrence and the value of
// its last: entries a=1, b=2, a=3 give a=3, b=2.
ValueMap::ValueMap(std::initializer_list<Entry> entries) {
  for (const auto& [key, value] : entries) set(key, value);
}

// Replacing an existing key keeps its place in the order; only a new key is appended.
void ValueMap::set(Value key, Value value) {
  for (auto& entry : entries_) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(key), std::move(value));
}

// Only string keys can match. An int key is skipped, even when it prints like the text being
// looked up.
const Value* ValueMap::find(std::string_view key) const {
  for (const auto& [candidate, value] : entries_) {
    if (const auto* text = candidate.asString(); text != nullptr && *text == key) return &value;
  }
  return nullptr;
}

const Value* ValueMap::find(const Value& key) const {
  for (const auto& [candidate, value] : entries_) {
    if (candidate == key) return &value;
  }
  return nullptr;
}

// Key order is part of a map's meaning here (argument maps are sent in a fixed order), so
// equality compares entries in order.
bool ValueMap::operator==(const ValueMap& other) const { return entries_ == other.entries_; }

// Picks the narrowest storage: 5 is stored as int32_t, while 3000000000, which is above the
// int32_t range, stays int64_t.
Value Value::integer(std::int64_t v) {
  if (v >= std::numeric_limits<std::int32_t>::min() &&
      v <= std::numeric_limits<std::int32_t>::max()) {
    return Value(static_cast<std::int32_t>(v));
  }
  return Value(v);
}

// Accepts either integer width. For any other kind of value, std::get throws
// std::bad_variant_access; asInt is the form that does not throw.
std::int64_t Value::toInt64() const {
  if (const auto* narrow = getIf<std::int32_t>()) return *narrow;
  return std::get<std::int64_t>(storage_);
}

std::optional<std::int64_t> Value::asInt() const {
  if (const auto* narrow = getIf<std::int32_t>()) return *narrow;
  if (const auto* wide = getIf<std::int64_t>()) return *wide;
  return std::nullopt;
}

// Both integer widths report "int", so the width that integer() chose does not show here.
std::string Value::typeName() const {
  return std::visit(Overloaded{
                        [](std::monostate) { return "Null"; },
                        [](bool) { return "bool"; },
                        [](std::int32_t) { return "int"; },
                        [](std::int64_t) { return "int"; },
                        [](double) { return "double"; },
                        [](const std::string&) { return "String"; },
                        [](const ByteBuffer&) { return "Uint8List"; },
                        [](const Int32List&) { return "Int32List"; },
                        [](const Int64List&) { return "Int64List"; },
                        [](const Float32List&) { return "Float32List"; },
                        [](const Float64List&) { return "Float64List"; },
                        [](const ValueList&) { return "List"; },
                        [](const ValueMap&) { return "Map"; },
                    },
                    storage_);
}

std::string toDebugString(const Value& value) {
  std::string out;
  render(out, value, Rendering::debug);
  return out;
}

std::string toRuntimeString(const Value& value) {
  std::string out;
  render(out, value, Rendering::runtime);
  return out;
}

// Streams use the debug form, so typed lists and quoted strings stay distinct in test output.
std::ostream& operator<<(std::ostream& out, const Value& value) {
  return out << toDebugString(value);
}

}  // namespace engine
