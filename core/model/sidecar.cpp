/*
 * Turns the take's records back into their JSON document and reads a single segment from a JSON
 * value. Each toJson builds its object key by key through ObjectBuilder, in the write order the
 * header gives. Absent titles are written as null, and the carried `extra` keys come last.
 * Decoding a whole document is handed to SidecarDecoder.
 */
#include "core/model/sidecar.h"

#include "base/errors.h"
#include "base/json_fields.h"
#include "core/model/sidecar_decoder.h"
#include "core/model/sidecar_records.h"

namespace core {

namespace {

// Written whatever version the read document named, since the decoder drops "specVersion".
constexpr const char* kSpecVersion = "0.2";

// Builds an object member by member. Large documents are built this way rather than from
// initializer lists, which copy every nested value once more.
class ObjectBuilder {
 public:
  explicit ObjectBuilder(std::size_t size) { members().reserve(size); }

  // `key` must not be present yet.
  ObjectBuilder& add(const char* key, base::Json value) {
    // Appends without looking the key up, which is why the key must be new; merge is the path for
    // keys that may already be there.
    members().emplace_back(key, std::move(value));
    return *this;
  }
  // Replaces the value of a present key in place, else appends.
  ObjectBuilder& merge(const base::Json& extra) {
    // An `extra` key equal to a named one, such as "id", overwrites the named value in its place
    // rather than adding a second member.
    for (const auto& [key, value] : extra.items()) json_[key] = value;
    return *this;
  }
  base::Json take() { return std::move(json_); }

 private:
  base::Json::object_t& members() { return json_.get_ref<base::Json::object_t&>(); }

  base::Json json_ = base::Json::object();
};

template <typename Record>
base::Json arrayOf(const std::vector<Record>& records) {
  base::Json array = base::Json::array();
  array.get_ref<base::Json::array_t&>().reserve(records.size());
  for (const Record& record : records) array.push_back(record.toJson());
  return array;
}

// An absent title is written as null, so "title" is present in every written segment and in "ai".
base::Json nullable(const std::optional<std::string>& text) {
  return text ? base::Json(*text) : base::Json(nullptr);
}

}  // namespace

Segment Segment::fromJson(const base::Json& json) {
  const base::Json& members = base::json_fields::asObject(json);
  base::Json extra = base::Json::object();
  // Every key the segment record does not name goes to `extra` in file order; segmentFromMembers
  // reads the named ones from the whole object.
  for (const auto& [key, value] : members.items()) {
    if (!sidecar_records::isNamedSegmentKey(key)) extra[key] = value;
  }
  return sidecar_records::segmentFromMembers(members, std::move(extra));
}

base::Json Segment::toJson() const {
  return ObjectBuilder(5 + extra.size())
      .add("id", id)
      .add("sourceInMs", sourceInMs)
      .add("sourceOutMs", sourceOutMs)
      .add("state", state)
      .add("title", nullable(title))
      .merge(extra)
      .take();
}

base::Json TranscriptCue::toJson() const {
  return ObjectBuilder(4)
      .add("segId", segId)
      .add("startMs", startMs)
      .add("endMs", endMs)
      .add("text", text)
      .take();
}

base::Json Chapter::toJson() const {
  return ObjectBuilder(2).add("atMs", atMs).add("title", title).take();
}

Sidecar Sidecar::fromJson(const base::Json& json) { return SidecarDecoder::decode(json); }

Sidecar Sidecar::decode(std::string_view text) { return SidecarDecoder::decode(text); }

base::Json Sidecar::toJson() const {
  // Checked first, so nothing is built for a take that cannot be written.
  if (orderFault) throw base::TypeError(*orderFault);
  return ObjectBuilder(8 + extra.size())
      .add("specVersion", kSpecVersion)
      .add("generator", generator)
      .add("media", ObjectBuilder(2).add("file", file).add("durationMs", durationMs).take())
      .add("segments", arrayOf(segments))
      .add("order", order)
      .add("transcript", ObjectBuilder(1).add("cues", arrayOf(cues)).take())
      .add("chapters", arrayOf(chapters))
      .add("ai", ObjectBuilder(1).add("title", nullable(aiTitle)).take())
      .merge(extra)
      .take();
}

}  // namespace core
