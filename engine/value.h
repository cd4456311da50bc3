#pragma once

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// The values that cross a channel: the standard codec's value model.
namespace engine {

class Value;
class ValueMap;
using ValueList = std::vector<Value>;
using ByteBuffer = std::vector<std::uint8_t>;
using Int32List = std::vector<std::int32_t>;
using Int64List = std::vector<std::int64_t>;
using Float32List = std::vector<float>;
using Float64List = std::vector<double>;

// A map that keeps its insertion order and takes any Value as key.
class ValueMap {
 public:
  using Entry = std::pair<Value, Value>;

  ValueMap() = default;
  ValueMap(std::initializer_list<Entry> entries);

  // Replaces the value of an existing key in place, else appends.
  void set(Value key, Value value);
  // The value under a string key, or nullptr.
  const Value* find(std::string_view key) const;
  const Value* find(const char* key) const { return find(std::string_view(key)); }
  const Value* find(const Value& key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }

  // Defined after Value, which they need complete.
  std::size_t size() const;
  bool empty() const;
  std::vector<Entry>::const_iterator begin() const;
  std::vector<Entry>::const_iterator end() const;
  const std::vector<Entry>& entries() const { return entries_; }

  bool operator==(const ValueMap& other) const;

 private:
  std::vector<Entry> entries_;
};

class Value {
 public:
  // The alternatives in a fixed order; int32, int64 and double stay apart.
  using Storage = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double,
                               std::string, ByteBuffer, Int32List, Int64List, Float32List,
                               Float64List, ValueList, ValueMap>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool v) : storage_(v) {}
  Value(std::int32_t v) : storage_(v) {}
  Value(std::int64_t v) : storage_(v) {}
  Value(long long v) : storage_(static_cast<std::int64_t>(v)) {}
  Value(double v) : storage_(v) {}
  Value(std::string v) : storage_(std::move(v)) {}
  Value(std::string_view v) : storage_(std::string(v)) {}
  Value(const char* v) : storage_(std::string(v)) {}
  Value(ByteBuffer v) : storage_(std::move(v)) {}
  Value(Int32List v) : storage_(std::move(v)) {}
  Value(Int64List v) : storage_(std::move(v)) {}
  Value(Float32List v) : storage_(std::move(v)) {}
  Value(Float64List v) : storage_(std::move(v)) {}
  Value(ValueList v) : storage_(std::move(v)) {}
  Value(ValueMap v) : storage_(std::move(v)) {}
  // No other pointer may turn into a bool.
  template <typename T>
  Value(T*) = delete;

  // An integer as the application side sends it: int32 when it fits, else int64.
  static Value integer(std::int64_t v);

  bool isNull() const { return std::holds_alternative<std::monostate>(storage_); }
  bool isBool() const { return is<bool>(); }
  // int32 or int64.
  bool isInt() const { return is<std::int32_t>() || is<std::int64_t>(); }
  bool isDouble() const { return is<double>(); }
  bool isString() const { return is<std::string>(); }
  bool isList() const { return is<ValueList>(); }
  bool isMap() const { return is<ValueMap>(); }

  template <typename T>
  bool is() const { return std::holds_alternative<T>(storage_); }
  // Throws std::bad_variant_access when the value holds another alternative.
  template <typename T>
  const T& get() const { return std::get<T>(storage_); }
  template <typename T>
  T& get() { return std::get<T>(storage_); }
  template <typename T>
  const T* getIf() const { return std::get_if<T>(&storage_); }

  // The integer widened to int64; throws std::bad_variant_access for non-integers.
  std::int64_t toInt64() const;
  // The integer, or nothing when the value is not an int32 or int64.
  std::optional<std::int64_t> asInt() const;
  // The string, or nullptr.
  const std::string* asString() const { return getIf<std::string>(); }
  const ValueMap* asMap() const { return getIf<ValueMap>(); }
  const ValueList* asList() const { return getIf<ValueList>(); }

  const Storage& storage() const { return storage_; }

  // The runtime's name of the held type ("Null", "bool", "int", "double", "String",
  // "Uint8List", "Int32List", "Int64List", "Float32List", "Float64List", "List", "Map"),
  // for type-error texts.
  std::string typeName() const;

  bool operator==(const Value& other) const { return storage_ == other.storage_; }

 private:
  Storage storage_;
};

inline std::size_t ValueMap::size() const { return entries_.size(); }
inline bool ValueMap::empty() const { return entries_.empty(); }
inline std::vector<ValueMap::Entry>::const_iterator ValueMap::begin() const {
  return entries_.begin();
}
inline std::vector<ValueMap::Entry>::const_iterator ValueMap::end() const {
  return entries_.end();
}

// A readable rendering for logs and test failures, e.g. {"ms": 1500, "src": null}.
std::string toDebugString(const Value& value);

// The original runtime's rendering of the value: strings bare, lists "[1, 2]", maps
// "{a: 1}", doubles as base::doubleToString writes them. Used in error texts.
std::string toRuntimeString(const Value& value);

// Writes toDebugString(value), so test failures show values readably.
std::ostream& operator<<(std::ostream& out, const Value& value);

}  // namespace engine
