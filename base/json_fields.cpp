/*
 * Reads typed members out of decoded JSON objects. A value of the wrong kind throws TypeError,
 * whose cast-failure text names the value's actual type and the expected one. Absent and null
 * members count alike. The require functions fail on both, naming the type "Null", and the
 * optional ones return nothing. Expected names end in "?" for optional members, so the text shows
 * that null would have been accepted.
 */
#include "base/json_fields.h"

#include "base/errors.h"

namespace base::json_fields {

namespace {

// Absent and null members read alike: the runtime's map lookup gives null for both.
const base::Json* member(const base::Json& object, std::string_view key) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

[[noreturn]] void failCast(const base::Json* value, std::string_view expected) {
  // An absent member has no value to name, so this static null stands in for it, and the text
  // names "Null".
  static const base::Json null;
  throw base::TypeError(castFailureText(value ? *value : null, expected));
}

}  // namespace

std::string castFailureText(const base::Json& value, std::string_view expected) {
  // The TypeError is built only for its text.
  return base::TypeError::cast(base::jsonTypeName(value), std::string(expected)).what();
}

const base::Json& asObject(const base::Json& value) {
  if (!value.is_object()) failCast(&value, "Map<String, dynamic>");
  return value;
}

const base::Json& requireObject(const base::Json& object, std::string_view key) {
  const base::Json* value = member(object, key);
  if (!value || !value->is_object()) failCast(value, "Map<String, dynamic>");
  return *value;
}

std::int64_t requireInt(const base::Json& object, std::string_view key) {
  const base::Json* value = member(object, key);
  // A double such as 1.0 fails here and is named "double". Only integers pass.
  if (!value || !value->is_number_integer()) failCast(value, "int");
  return value->get<std::int64_t>();
}

std::string requireString(const base::Json& object, std::string_view key) {
  const base::Json* value = member(object, key);
  if (!value || !value->is_string()) failCast(value, "String");
  return value->get<std::string>();
}

std::optional<std::string> optionalString(const base::Json& object, std::string_view key) {
  const base::Json* value = member(object, key);
  if (!value) return std::nullopt;
  // A present member that is not a string, such as 5, gives "type 'int' is not a subtype of type
  // 'String?' in type cast".
  if (!value->is_string()) failCast(value, "String?");
  return value->get<std::string>();
}

const base::Json* optionalObject(const base::Json& object, std::string_view key) {
  const base::Json* value = member(object, key);
  if (value && !value->is_object()) failCast(value, "Map<String, dynamic>?");
  // The pointer refers into `object` and stays valid only while that object is unchanged. It is
  // nullptr when the member is absent or null.
  return value;
}

const base::Json* optionalArray(const base::Json& object, std::string_view key) {
  const base::Json* value = member(object, key);
  if (value && !value->is_array()) failCast(value, "List<dynamic>?");
  return value;
}

}  // namespace base::json_fields
