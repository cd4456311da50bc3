/*
 * Walks a JSON value depth-first and calls a SAX handler's start, key, value and end callbacks in
 * the order that parsing its text would, recursing into members and elements.
 */
#include "core/model/json_replay.h"

#include <cstdint>
#include <string>

namespace core {

void replayJson(const base::Json& value, nlohmann::json_sax<base::Json>& handler) {
  using Type = base::Json::value_t;
  switch (value.type()) {
    case Type::object:
      handler.start_object(value.size());
      for (const auto& [key, member] : value.items()) {
        // The handler's key, string and binary callbacks take non-const references, so each one is
        // given a local copy rather than the stored value.
        std::string name = key;
        handler.key(name);
        replayJson(member, handler);
      }
      handler.end_object();
      return;
    case Type::array:
      handler.start_array(value.size());
      for (const base::Json& element : value) replayJson(element, handler);
      handler.end_array();
      return;
    case Type::string: {
      std::string text = value.get<std::string>();
      handler.string(text);
      return;
    }
    case Type::boolean:
      handler.boolean(value.get<bool>());
      return;
    case Type::number_integer:
      handler.number_integer(value.get<std::int64_t>());
      return;
    case Type::number_unsigned:
      handler.number_unsigned(value.get<std::uint64_t>());
      return;
    case Type::number_float:
      handler.number_float(value.get<double>(), {});
      return;
    case Type::binary: {
      base::Json::binary_t bytes = value.get_binary();
      handler.binary(bytes);
      return;
    }
    case Type::null:
    // A discarded value reaches the handler as null.
    case Type::discarded:
      handler.null();
      return;
  }
}

}  // namespace core
