/*
 * Maps a value's kind to the type name the runtime's cast failures print, so both integer kinds
 * read "int", binary reads as a list and discarded as "Null".
 */
#include "base/json.h"

namespace base {

std::string jsonTypeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return "Null";
    case Json::value_t::boolean:
      return "bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "int";
    case Json::value_t::number_float:
      return "double";
    case Json::value_t::string:
      return "String";
    case Json::value_t::array:
    case Json::value_t::binary:
      return "List<dynamic>";
    case Json::value_t::object:
      return "_Map<String, dynamic>";
  }
  return "Null";
}

}  // namespace base
