#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/value.h"

// Typed reading of values that came over a channel. A value of the wrong type fails with
// the runtime's cast text (base::TypeError), a null where a value is required with its
// null-check text, so a malformed reply says why and nothing is partly returned.
namespace core::channel_values {

// `value` itself unless it is null.
const engine::Value& required(const engine::Value& value);

// The member `key` of `map`, or null when it is absent.
const engine::Value& field(const engine::ValueMap& map, std::string_view key);

bool boolOf(const engine::Value& value);
std::int64_t intOf(const engine::Value& value);
// Any number (an integer or a double), as a double.
double numberOf(const engine::Value& value);
const std::string& stringOf(const engine::Value& value);
const engine::ValueMap& mapOf(const engine::Value& value);
const engine::ValueList& listOf(const engine::Value& value);
const engine::ByteBuffer& bytesOf(const engine::Value& value);

// Nothing for null; fails like boolOf for any other type.
std::optional<bool> optionalBoolOf(const engine::Value& value);

}  // namespace core::channel_values
