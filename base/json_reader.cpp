#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/json_strict.h"

namespace base {

namespace {

// Builds the value from the parser's events. The parser keeps its own nesting on the heap,
// so a deep text cannot overflow the stack; this builder refuses nesting past the limit
// and turns the parser's unsigned integers into the runtime's kinds of number.
class StrictDomBuilder final : public nlohmann::json_sax<Json> {
 public:
  Json take() { return std::move(root_); }

  bool null() override { return add(nullptr); }
  bool boolean(bool value) override { return add(value); }
  bool number_integer(std::int64_t value) override { return add(value); }
  bool number_unsigned(std::uint64_t value) override { return add(jsonFromUnsigned(value)); }
  bool number_float(double value, const std::string&) override { return add(value); }
  bool string(std::string& value) override { return add(std::move(value)); }
  bool binary(Json::binary_t& value) override { return add(Json::binary(std::move(value))); }

  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(std::string& key) override {
    key_ = std::move(key);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& failure) override {
    throwJsonParseError(failure);
  }

 private:
  bool add(Json value) {
    place(std::move(value));
    return true;
  }

  // Puts `value` where the text has it and returns where it now lives. Only the innermost
  // open container grows, so the pointers to the open ones stay valid.
  Json* place(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    // A repeated key keeps its first place and takes the last value.
    Json& member = parent[key_];
    member = std::move(value);
    return &member;
  }

  bool open(Json container) {
    checkJsonDepth(open_.size());
    open_.push_back(place(std::move(container)));
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  Json root_;
  std::vector<Json*> open_;
  std::string key_;
};

}  // namespace

Json parseJson(std::string_view text) {
  StrictDomBuilder builder;
  parseJsonEvents(text, builder);
  return builder.take();
}

}  // namespace base
