#include "core/model/sidecar.h"

#include <array>
#include <string_view>

#include "base/errors.h"
#include "core/model/json_fields.h"

namespace core {

namespace jf = json_fields;

namespace {

constexpr const char* kSpecVersion = "0.2";
constexpr const char* kUnknownGenerator = "unknown";

constexpr std::array<std::string_view, 8> kNamedTopLevelKeys = {
    "specVersion", "generator", "media", "segments",
    "order",       "transcript", "chapters", "ai"};
constexpr std::array<std::string_view, 5> kNamedSegmentKeys = {
    "id", "sourceInMs", "sourceOutMs", "state", "title"};

template <std::size_t N>
bool isNamed(const std::array<std::string_view, N>& names, std::string_view key) {
  for (std::string_view name : names) {
    if (name == key) return true;
  }
  return false;
}

TranscriptCue cueFromJson(const base::Json& json) {
  const base::Json& object = jf::asObject(json);
  return TranscriptCue{.segId = jf::requireString(object, "segId"),
                       .startMs = jf::requireInt(object, "startMs"),
                       .endMs = jf::requireInt(object, "endMs"),
                       .text = jf::requireString(object, "text")};
}

Chapter chapterFromJson(const base::Json& json) {
  const base::Json& object = jf::asObject(json);
  return Chapter{.atMs = jf::requireInt(object, "atMs"),
                 .title = jf::requireString(object, "title")};
}

// The runtime keeps a non-string element of "order" until the cut is listed; the read
// itself succeeds, so the fault is remembered rather than thrown.
void readOrder(const base::Json* array, Sidecar& sidecar) {
  if (!array) return;
  sidecar.order.reserve(array->size());
  for (const base::Json& element : *array) {
    if (element.is_string()) {
      sidecar.order.push_back(element.get<std::string>());
    } else if (!sidecar.orderFault) {
      sidecar.orderFault = jf::castFailureText(element, "String");
    }
  }
}

void readCues(const base::Json* transcript, Sidecar& sidecar) {
  if (!transcript) return;
  const base::Json* cues = jf::optionalArray(*transcript, "cues");
  if (!cues) return;
  sidecar.cues.reserve(cues->size());
  for (const base::Json& cue : *cues) sidecar.cues.push_back(cueFromJson(cue));
}

// Builds an object member by member. Large documents are built this way rather than from
// initializer lists, which copy every nested value once more.
class ObjectBuilder {
 public:
  explicit ObjectBuilder(std::size_t size) { members().reserve(size); }

  // `key` must not be present yet.
  ObjectBuilder& add(const char* key, base::Json value) {
    members().emplace_back(key, std::move(value));
    return *this;
  }
  // Replaces the value of a present key in place, else appends.
  ObjectBuilder& merge(const base::Json& extra) {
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

base::Json nullable(const std::optional<std::string>& text) {
  return text ? base::Json(*text) : base::Json(nullptr);
}

}  // namespace

Segment Segment::fromJson(const base::Json& json) {
  const base::Json& object = jf::asObject(json);
  Segment segment{.id = jf::requireString(object, "id"),
                  .sourceInMs = jf::requireInt(object, "sourceInMs"),
                  .sourceOutMs = jf::requireInt(object, "sourceOutMs"),
                  .state = jf::optionalString(object, "state").value_or(kStateKept),
                  .title = jf::optionalString(object, "title")};
  for (const auto& [key, value] : object.items()) {
    if (!isNamed(kNamedSegmentKeys, key)) segment.extra[key] = value;
  }
  return segment;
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

Sidecar Sidecar::fromJson(const base::Json& json) {
  const base::Json& object = jf::asObject(json);
  const base::Json& media = jf::requireObject(object, "media");

  Sidecar sidecar{.generator = jf::optionalString(object, "generator").value_or(kUnknownGenerator),
                  .file = jf::requireString(media, "file"),
                  .durationMs = jf::requireInt(media, "durationMs")};

  if (const base::Json* segments = jf::optionalArray(object, "segments")) {
    sidecar.segments.reserve(segments->size());
    for (const base::Json& segment : *segments) {
      sidecar.segments.push_back(Segment::fromJson(segment));
    }
  }
  readOrder(jf::optionalArray(object, "order"), sidecar);
  readCues(jf::optionalObject(object, "transcript"), sidecar);
  if (const base::Json* chapters = jf::optionalArray(object, "chapters")) {
    sidecar.chapters.reserve(chapters->size());
    for (const base::Json& chapter : *chapters) sidecar.chapters.push_back(chapterFromJson(chapter));
  }
  if (const base::Json* ai = jf::optionalObject(object, "ai")) {
    sidecar.aiTitle = jf::optionalString(*ai, "title");
  }
  for (const auto& [key, value] : object.items()) {
    if (!isNamed(kNamedTopLevelKeys, key)) sidecar.extra[key] = value;
  }
  return sidecar;
}

base::Json Sidecar::toJson() const {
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
