/*
 * Implements the typed readers of channel values: each one checks the value's type and either
 * returns it (by reference where it can) or throws base::TypeError naming the type found and the
 * type expected. Readers nest, as in intOf(field(mapOf(reply), "ms")), so a missing or mistyped
 * member fails the whole read.
 */
#include "core/channels/channel_values.h"

#include "base/errors.h"

namespace core::channel_values {

namespace {

template <typename T>
const T& as(const engine::Value& value, const char* expected) {
  // The reference points into `value`, so it is valid only while `value` lives.
  if (const T* typed = value.getIf<T>()) return *typed;
  throw base::TypeError::cast(value.typeName(), expected);
}

}  // namespace

const engine::Value& required(const engine::Value& value) {
  if (value.isNull()) throw base::TypeError("Null check operator used on a null value");
  return value;
}

const engine::Value& field(const engine::ValueMap& map, std::string_view key) {
  // An absent key reads as this shared null, so a typed reader after it fails as it would for an
  // explicit null.
  static const engine::Value kAbsent;
  const engine::Value* found = map.find(key);
  return found != nullptr ? *found : kAbsent;
}

bool boolOf(const engine::Value& value) { return as<bool>(value, "bool"); }

std::int64_t intOf(const engine::Value& value) {
  if (auto integer = value.asInt()) return *integer;
  throw base::TypeError::cast(value.typeName(), "int");
}

double numberOf(const engine::Value& value) {
  // An integer is tried first, so 3 gives 3.0; a double such as 2.5 is returned as is, although
  // intOf rejects it.
  if (auto integer = value.asInt()) return static_cast<double>(*integer);
  if (const double* real = value.getIf<double>()) return *real;
  throw base::TypeError::cast(value.typeName(), "num");
}

const std::string& stringOf(const engine::Value& value) {
  return as<std::string>(value, "String");
}

const engine::ValueMap& mapOf(const engine::Value& value) {
  return as<engine::ValueMap>(value, "Map<Object?, Object?>");
}

const engine::ValueList& listOf(const engine::Value& value) {
  return as<engine::ValueList>(value, "List<Object?>");
}

const engine::ByteBuffer& bytesOf(const engine::Value& value) {
  return as<engine::ByteBuffer>(value, "Uint8List");
}

std::optional<bool> optionalBoolOf(const engine::Value& value) {
  // Null is checked first; only a non-null value reaches boolOf and its cast failure.
  if (value.isNull()) return std::nullopt;
  return boolOf(value);
}

}  // namespace core::channel_values
