/*
 * Writes a decoded value back to text, compact or indented two spaces per level. write dispatches
 * on the value's kind and recurses through writeArray and writeObject, which share startMember and
 * newLine for commas and line breaks; all output goes into one buffer that take hands out. Doubles
 * go through doubleToString, so numbers read as the runtime printed them; binary, discarded and
 * non-finite values throw ArgumentError.
 */
#include <cmath>
#include <string>

#include "base/errors.h"
#include "base/json.h"
#include "base/numbers.h"
#include "base/strings.h"

namespace base {

namespace {

class JsonWriter {
 public:
  explicit JsonWriter(JsonStyle style) : pretty_(style == JsonStyle::pretty) {}

  std::string take() { return std::move(out_); }

  void write(const Json& value, int indent) {
    switch (value.type()) {
      case Json::value_t::null:
        out_ += "null";
        break;
      case Json::value_t::boolean:
        out_ += value.get<bool>() ? "true" : "false";
        break;
      case Json::value_t::number_integer:
        out_ += std::to_string(value.get<std::int64_t>());
        break;
      case Json::value_t::number_unsigned:
        out_ += std::to_string(value.get<std::uint64_t>());
        break;
      case Json::value_t::number_float:
        writeDouble(value.get<double>());
        break;
      case Json::value_t::string:
        writeString(value.get_ref<const std::string&>());
        break;
      case Json::value_t::array:
        writeArray(value, indent);
        break;
      case Json::value_t::object:
        writeObject(value, indent);
        break;
      case Json::value_t::binary:
      case Json::value_t::discarded:
        throw ArgumentError("JSON cannot represent a " + std::string(value.type_name()) +
                            " value");
    }
  }

 private:
  void writeDouble(double number) {
    if (!std::isfinite(number)) {
      // NaN and infinities have no JSON literal, so e.g. a NaN throws "JSON cannot represent NaN"
      // instead of writing it.
      throw ArgumentError("JSON cannot represent " + doubleToString(number));
    }
    out_ += doubleToString(number);
  }

  void writeString(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    // A string built in memory may hold bytes that are not UTF-8; they become U+FFFD so the
    // written text always reads back.
    const std::string sanitized = isValidUtf8(text) ? std::string() : sanitizeUtf8(text);
    // An empty sanitized string means the text was already valid, since sanitizing a non-empty
    // text never gives empty; then the original is written without a copy.
    const std::string& source = sanitized.empty() ? text : sanitized;
    out_ += '"';
    for (const char c : source) {
      switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\t': out_ += "\\t"; break;
        case '\n': out_ += "\\n"; break;
        case '\f': out_ += "\\f"; break;
        case '\r': out_ += "\\r"; break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            out_ += "\\u00";
            out_ += kHex[(c >> 4) & 0xF];
            out_ += kHex[c & 0xF];
          } else {
            out_ += c;
          }
      }
    }
    out_ += '"';
  }

  void writeArray(const Json& array, int indent) {
    if (array.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    bool first = true;
    for (const Json& element : array) {
      startMember(first, indent + 1);
      write(element, indent + 1);
    }
    // The closing bracket goes on its own line at the parent's indent; in compact style newLine
    // writes nothing, giving e.g. [1,2].
    newLine(indent);
    out_ += ']';
  }

  void writeObject(const Json& object, int indent) {
    if (object.empty()) {
      out_ += "{}";
      return;
    }
    out_ += '{';
    bool first = true;
    for (auto member = object.begin(); member != object.end(); ++member) {
      startMember(first, indent + 1);
      writeString(member.key());
      out_ += pretty_ ? ": " : ":";
      write(member.value(), indent + 1);
    }
    newLine(indent);
    out_ += '}';
  }

  void startMember(bool& first, int indent) {
    if (!first) out_ += ',';
    first = false;
    newLine(indent);
  }

  void newLine(int indent) {
    if (!pretty_) return;
    out_ += '\n';
    // Two spaces per level: indent 3 gives six spaces.
    out_.append(static_cast<std::size_t>(indent) * 2, ' ');
  }

  bool pretty_;
  std::string out_;
};

}  // namespace

std::string writeJson(const Json& value, JsonStyle style) {
  JsonWriter writer(style);
  writer.write(value, 0);
  return writer.take();
}

}  // namespace base
