#pragma once

#include <string_view>

#include "base/json.h"
#include "core/model/sidecar.h"

// The records of the project file from their decoded members, shared by the readers of a
// whole document and of a single segment. Each takes an object holding at least the
// record's named members (other members are ignored) and fails with base::TypeError, the
// runtime's cast text, when one is missing or of the wrong type.
namespace core::sidecar_records {

// The keys that the project file names at its top level and in a segment; every other key
// there is carried verbatim.
bool isNamedTopLevelKey(std::string_view key);
bool isNamedSegmentKey(std::string_view key);

Segment segmentFromMembers(const base::Json& members, base::Json extra);
TranscriptCue cueFromMembers(const base::Json& members);
Chapter chapterFromMembers(const base::Json& members);

}  // namespace core::sidecar_records
