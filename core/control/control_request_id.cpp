#include "core/control/control_request_id.h"

#include <cstdint>
#include <optional>

#include "base/json_strict.h"

namespace core {

namespace {

// Reads the literal of a number written as the top-level "id" member; a repeated key
// takes the last value, as the decoded request does.
class IdLiteral final : public nlohmann::json_sax<base::Json> {
 public:
  const std::optional<std::string>& literal() const { return literal_; }

  bool null() override { return scalar(std::nullopt); }
  bool boolean(bool) override { return scalar(std::nullopt); }
  bool number_integer(std::int64_t value) override { return scalar(std::to_string(value)); }
  bool number_unsigned(std::uint64_t value) override { return scalar(std::to_string(value)); }
  bool number_float(double, const std::string& text) override { return scalar(text); }
  bool string(std::string&) override { return scalar(std::nullopt); }
  bool binary(base::Json::binary_t&) override { return scalar(std::nullopt); }

  bool start_object(std::size_t) override { return open(); }
  bool key(std::string& key) override {
    atId_ = depth_ == 1 && key == "id";
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool scalar(std::optional<std::string> literal) {
    if (depth_ == 1 && atId_) literal_ = std::move(literal);
    return true;
  }
  bool open() {
    if (depth_ == 1 && atId_) literal_.reset();  // a container: no number
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  int depth_ = 0;
  bool atId_ = false;
  std::optional<std::string> literal_;
};

}  // namespace

std::string requestIdText(std::string_view text, const base::Json& request) {
  try {
    const auto id = request.find("id");
    if (id == request.end()) return std::string(kNullRequestId);
    if (id->is_number()) {
      IdLiteral reader;
      base::parseJsonEvents(text, reader);
      if (reader.literal()) return *reader.literal();
    }
    return base::writeJson(*id, base::JsonStyle::compact);
  } catch (...) {
    // Only an id that JSON cannot write, or memory running out, gets here.
    return std::string(kNullRequestId);
  }
}

}  // namespace core
