#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// JSON as the project's files and the control socket speak it.
namespace base {

// Objects keep their keys in the order read or inserted.
using Json = nlohmann::ordered_json;

enum class JsonStyle { compact, pretty };

// Deepest nesting of arrays and objects that the reader accepts.
inline constexpr int kJsonMaxDepth = 512;

// Reads one JSON text. Strict: invalid UTF-8, trailing text, or nesting deeper than
// kJsonMaxDepth fail. A number written with ".", "e" or "E" is a double, any other is an
// integer; an integer beyond int64 becomes a double (never an unsigned).
// Throws FormatException with a readable text.
Json parseJson(std::string_view text);

// Writes `value` in the original runtime's form: `pretty` indents by two spaces with
// ": " after keys, `compact` has no whitespace; empty containers are [] and {}; only '"',
// '\\' and control characters are escaped (\b \t \n \f \r, others \u00xx lower case);
// doubles are the shortest text that reads back the same (doubleToString). No trailing
// newline. Throws ArgumentError for NaN or infinity.
std::string writeJson(const Json& value, JsonStyle style);

// The original runtime's name for the type of a decoded value, as its cast failures name
// it: "Null", "bool", "int", "double", "String", "List<dynamic>" or
// "_Map<String, dynamic>".
std::string jsonTypeName(const Json& value);

}  // namespace base
