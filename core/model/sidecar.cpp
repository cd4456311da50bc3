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

template <typename Record>
base::Json arrayOf(const std::vector<Record>& records) {
  base::Json array = base::Json::array();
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
  base::Json json = {{"id", id},
                     {"sourceInMs", sourceInMs},
                     {"sourceOutMs", sourceOutMs},
                     {"state", state},
                     {"title", nullable(title)}};
  for (const auto& [key, value] : extra.items()) json[key] = value;
  return json;
}

base::Json TranscriptCue::toJson() const {
  return {{"segId", segId}, {"startMs", startMs}, {"endMs", endMs}, {"text", text}};
}

base::Json Chapter::toJson() const { return {{"atMs", atMs}, {"title", title}}; }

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
  base::Json json = {
      {"specVersion", kSpecVersion},
      {"generator", generator},
      {"media", {{"file", file}, {"durationMs", durationMs}}},
      {"segments", arrayOf(segments)},
      {"order", order},
      {"transcript", {{"cues", arrayOf(cues)}}},
      {"chapters", arrayOf(chapters)},
      {"ai", {{"title", nullable(aiTitle)}}},
  };
  for (const auto& [key, value] : extra.items()) json[key] = value;
  return json;
}

}  // namespace core
