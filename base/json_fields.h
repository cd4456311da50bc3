#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

// Typed access to decoded JSON: project files, control requests, service replies and the
// program's own settings files. A value of the wrong type fails with the runtime's cast
// text (base::TypeError), e.g. "type 'double' is not a subtype of type 'int' in type
// cast", so a file that reads badly says why.
namespace base::json_fields {

// `value` itself when it is an object.
const base::Json& asObject(const base::Json& value);

// The member `key` of `object`: required ones fail when absent or null; optional ones give
// nothing (nullptr or nullopt) when absent or null and fail on any other wrong type.
const base::Json& requireObject(const base::Json& object, std::string_view key);
std::int64_t requireInt(const base::Json& object, std::string_view key);
std::string requireString(const base::Json& object, std::string_view key);
std::optional<std::string> optionalString(const base::Json& object, std::string_view key);
const base::Json* optionalObject(const base::Json& object, std::string_view key);
const base::Json* optionalArray(const base::Json& object, std::string_view key);

// The runtime's text for a value of type `actual` cast to `expected`.
std::string castFailureText(const base::Json& value, std::string_view expected);

}  // namespace base::json_fields
