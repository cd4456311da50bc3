/*
 * Names the keys the format itself defines, and builds segments, cues and chapters from objects of
 * already-read members, reading each required field with a type check.
 */
#include "core/model/sidecar_records.h"

#include <algorithm>
#include <array>

#include "base/json_fields.h"

namespace core::sidecar_records {

namespace jf = base::json_fields;

namespace {

// The counts match namedMemberCount's reservations for the root and a segment.
constexpr std::array<std::string_view, 8> kNamedTopLevelKeys = {
    "specVersion", "generator", "media", "segments", "order", "transcript", "chapters", "ai"};
constexpr std::array<std::string_view, 5> kNamedSegmentKeys = {"id", "sourceInMs", "sourceOutMs",
                                                               "state", "title"};

}  // namespace

bool isNamedTopLevelKey(std::string_view key) {
  return std::find(kNamedTopLevelKeys.begin(), kNamedTopLevelKeys.end(), key) !=
         kNamedTopLevelKeys.end();
}

bool isNamedSegmentKey(std::string_view key) {
  return std::find(kNamedSegmentKeys.begin(), kNamedSegmentKeys.end(), key) !=
         kNamedSegmentKeys.end();
}

Segment segmentFromMembers(const base::Json& members, base::Json extra) {
  // Only the named keys are read from `members`. A missing "state" becomes "kept", a missing title
  // stays absent, and `extra` is taken as given.
  return Segment{.id = jf::requireString(members, "id"),
                 .sourceInMs = jf::requireInt(members, "sourceInMs"),
                 .sourceOutMs = jf::requireInt(members, "sourceOutMs"),
                 .state = jf::optionalString(members, "state").value_or(kStateKept),
                 .title = jf::optionalString(members, "title"),
                 .extra = std::move(extra)};
}

TranscriptCue cueFromMembers(const base::Json& members) {
  // All four members are required, text included; a cue has no further keys, so unknown members
  // are dropped.
  return TranscriptCue{.segId = jf::requireString(members, "segId"),
                       .startMs = jf::requireInt(members, "startMs"),
                       .endMs = jf::requireInt(members, "endMs"),
                       .text = jf::requireString(members, "text")};
}

Chapter chapterFromMembers(const base::Json& members) {
  // Both members are required, and other members are dropped.
  return Chapter{.atMs = jf::requireInt(members, "atMs"),
                 .title = jf::requireString(members, "title")};
}

}  // namespace core::sidecar_records
