#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "core/model/sidecar.h"

namespace core {

// Decodes a project file from the JSON parser's events straight into its records; only the
// values of carried keys become JSON values, so a long take's transcript is never held as
// a JSON tree. The reading is as strict as base::parseJson (UTF-8, integers and doubles
// apart, nesting limit) and fails as Sidecar::fromJson says.
class SidecarDecoder final : public nlohmann::json_sax<base::Json> {
 public:
  // Throws base::FormatException for text that is not strict JSON, base::TypeError for a
  // document without the project file's shape.
  static Sidecar decode(std::string_view text);
  // The same document, given as a value; throws base::TypeError.
  static Sidecar decode(const base::Json& document);

  // Parser events.
  bool null() override;
  bool boolean(bool value) override;
  bool number_integer(number_integer_t value) override;
  bool number_unsigned(number_unsigned_t value) override;
  bool number_float(number_float_t value, const string_t& text) override;
  bool string(string_t& value) override;
  bool binary(binary_t& value) override;
  bool start_object(std::size_t elements) override;
  bool key(string_t& key) override;
  bool end_object() override;
  bool start_array(std::size_t elements) override;
  bool end_array() override;
  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& failure) override;

 private:
  // What the open container being read is.
  enum class Role {
    root,
    media,
    segmentList,
    segment,
    order,
    transcript,
    cueList,
    cue,
    chapterList,
    chapter,
    ai,
    carried,  // kept verbatim: `carried` is the value being built
    dropped,  // not kept
  };

  struct Frame {
    Role role;
    std::string key;                  // the member being read, in an object
    base::Json members;               // records: the named members read so far
    base::Json* carried = nullptr;    // carried: where the container lives in the result
  };

  // How many named members a record has; 0 for a container that is no record.
  static std::size_t namedMemberCount(Role role);

  void scalar(base::Json value);
  void open(base::Json::value_t type);
  void close();
  // The role of a member of the document by its key and value (for a container, an empty
  // one of its type); Role::carried for a key that the format does not name.
  Role enterRootMember(const std::string& key, const base::Json& value);
  void resetRootMember(Role role);
  void orderElement(base::Json value);
  Sidecar take();

  std::vector<Frame> frames_;
  Sidecar sidecar_;
  base::Json segmentExtra_;  // the further keys of the segment being read
  bool hasMedia_ = false;
  bool finished_ = false;
};

}  // namespace core
