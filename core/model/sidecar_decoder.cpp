/*
 * Builds a Sidecar from a stream of JSON parser events, whether they come from text or are
 * replayed from a JSON value. Each open container pushes a Frame whose Role says what it is, and
 * the parent frame's role routes each scalar and nested container. Record members gather in the
 * frame and become a record when their container closes. Carried keys are built in place in the
 * result through the frame's `carried` pointer. Named top-level members are type-checked as they
 * start and the rest at close; take() returns only once the root object has closed.
 */
#include "core/model/sidecar_decoder.h"

#include "base/errors.h"
#include "base/json_fields.h"
#include "base/json_strict.h"
#include "core/model/json_replay.h"
#include "core/model/media_times.h"
#include "core/model/sidecar_records.h"

namespace core {

namespace jf = base::json_fields;
namespace records = sidecar_records;

namespace {

// Type names for the cast failure text; the "?" forms belong to members where null is accepted as
// absent.
constexpr const char* kMap = "Map<String, dynamic>";
constexpr const char* kOptionalMap = "Map<String, dynamic>?";
constexpr const char* kOptionalList = "List<dynamic>?";

[[noreturn]] void failCast(const base::Json& value, const char* expected) {
  throw base::TypeError(jf::castFailureText(value, expected));
}

}  // namespace

Sidecar SidecarDecoder::decode(std::string_view text) {
  SidecarDecoder decoder;
  base::parseJsonEvents(text, decoder);
  return decoder.take();
}

Sidecar SidecarDecoder::decode(const base::Json& document) {
  SidecarDecoder decoder;
  // Feeds the value's events through the same handlers, so both entry points fail alike.
  replayJson(document, decoder);
  return decoder.take();
}

Sidecar SidecarDecoder::take() {
  // The parser stops at the end of the text; an empty or cut text never closes the root.
  if (!finished_) throw base::FormatException("Unexpected end of input");
  holdTimesToMedia(sidecar_);
  return std::move(sidecar_);
}

// Each event handler hands its value on and returns true so the parser goes on; failures leave by
// exception instead.
bool SidecarDecoder::null() {
  scalar(nullptr);
  return true;
}
bool SidecarDecoder::boolean(bool value) {
  scalar(value);
  return true;
}
bool SidecarDecoder::number_integer(number_integer_t value) {
  scalar(value);
  return true;
}
bool SidecarDecoder::number_unsigned(number_unsigned_t value) {
  scalar(base::jsonFromUnsigned(value));
  return true;
}
bool SidecarDecoder::number_float(number_float_t value, const string_t&) {
  scalar(value);
  return true;
}
bool SidecarDecoder::string(string_t& value) {
  scalar(std::move(value));
  return true;
}
bool SidecarDecoder::binary(binary_t& value) {
  scalar(base::Json::binary(std::move(value)));
  return true;
}
bool SidecarDecoder::start_object(std::size_t) {
  open(base::Json::value_t::object);
  return true;
}
bool SidecarDecoder::key(string_t& key) {
  frames_.back().key = std::move(key);
  return true;
}
bool SidecarDecoder::end_object() {
  close();
  return true;
}
bool SidecarDecoder::start_array(std::size_t) {
  open(base::Json::value_t::array);
  return true;
}
bool SidecarDecoder::end_array() {
  close();
  return true;
}
bool SidecarDecoder::parse_error(std::size_t, const std::string&,
                                 const nlohmann::detail::exception& failure) {
  base::throwJsonParseError(failure);
}

void SidecarDecoder::scalar(base::Json value) {
  // A scalar with no open container means a document that is not an object.
  if (frames_.empty()) failCast(value, kMap);
  Frame& parent = frames_.back();
  switch (parent.role) {
    case Role::root:
      // Named keys are type-checked by enterRootMember even as scalars; only a key the format does
      // not name comes back carried and is stored.
      if (enterRootMember(parent.key, value) == Role::carried) {
        sidecar_.extra[parent.key] = std::move(value);
      }
      return;
    case Role::media:
    case Role::cue:
    case Role::chapter:
    case Role::ai:
      // Stored as read, whatever its type; the record's require and optional reads check it when
      // the container closes. A repeated key keeps the last value.
      parent.members[parent.key] = std::move(value);
      return;
    case Role::segment:
      if (records::isNamedSegmentKey(parent.key)) {
        parent.members[parent.key] = std::move(value);
      } else {
        segmentExtra_[parent.key] = std::move(value);
      }
      return;
    case Role::transcript:
      // A null "cues" empties the cue list and any other scalar there fails; every other
      // transcript member is ignored.
      if (parent.key == "cues") {
        if (!value.is_null()) failCast(value, kOptionalList);
        sidecar_.cues.clear();
      }
      return;
    case Role::segmentList:
    case Role::cueList:
    case Role::chapterList:
      // failCast never returns, so this does not fall through to the order case.
      failCast(value, kMap);
    case Role::order:
      orderElement(std::move(value));
      return;
    case Role::carried:
      if (parent.carried->is_array()) {
        parent.carried->push_back(std::move(value));
      } else {
        (*parent.carried)[parent.key] = std::move(value);
      }
      return;
    case Role::dropped:
      return;
  }
}

// The runtime keeps a non-string element of "order" until the cut is listed, so the read
// succeeds and remembers the fault.
void SidecarDecoder::orderElement(base::Json value) {
  // Only the first non-string element is remembered; it is left out of `order`, and later ones add
  // no further fault.
  if (value.is_string()) {
    sidecar_.order.push_back(std::move(value.get_ref<std::string&>()));
  } else if (!sidecar_.orderFault) {
    sidecar_.orderFault = jf::castFailureText(value, "String");
  }
}

void SidecarDecoder::open(base::Json::value_t type) {
  base::checkJsonDepth(frames_.size());
  const bool isObject = type == base::Json::value_t::object;
  Role role = Role::dropped;
  base::Json* carried = nullptr;
  if (frames_.empty()) {
    if (!isObject) failCast(base::Json(type), kMap);
    role = Role::root;
  } else {
    Frame& parent = frames_.back();
    switch (parent.role) {
      case Role::root:
        role = enterRootMember(parent.key, base::Json(type));
        // The container is created in `extra` first and filled through the pointer; a repeated
        // unnamed key replaces the earlier value.
        if (role == Role::carried) carried = &(sidecar_.extra[parent.key] = base::Json(type));
        break;
      case Role::media:
      case Role::cue:
      case Role::chapter:
      case Role::ai:
        // A container where a scalar belongs: an empty one stands for it, so that the
        // record's checks name its type.
        parent.members[parent.key] = base::Json(type);
        // The role stays dropped, so the container's contents are not read.
        break;
      case Role::segment:
        if (records::isNamedSegmentKey(parent.key)) {
          // A named segment key holding a container gets the same empty container, and its
          // contents are dropped; any other key is carried verbatim in segmentExtra_.
          parent.members[parent.key] = base::Json(type);
        } else {
          carried = &(segmentExtra_[parent.key] = base::Json(type));
          role = Role::carried;
        }
        break;
      case Role::transcript:
        // An array under "cues" replaces the cues read so far, and its elements become cue
        // records; other transcript members are dropped.
        if (parent.key == "cues") {
          if (isObject) failCast(base::Json(type), kOptionalList);
          sidecar_.cues.clear();
          role = Role::cueList;
        }
        break;
      case Role::segmentList:
      case Role::cueList:
      case Role::chapterList:
        // Each list element must be an object, and its role follows the list it sits in.
        if (!isObject) failCast(base::Json(type), kMap);
        role = parent.role == Role::segmentList ? Role::segment
               : parent.role == Role::cueList   ? Role::cue
                                                : Role::chapter;
        // Each segment starts with a fresh set of further keys, so one segment's keys never reach
        // the next.
        if (role == Role::segment) segmentExtra_ = base::Json::object();
        break;
      case Role::order:
        // A container in "order" is a non-string element: it records the fault, and its contents
        // are dropped.
        orderElement(base::Json(type));
        break;
      case Role::carried:
        if (parent.carried->is_array()) {
          parent.carried->push_back(base::Json(type));
          // Only the innermost open container is ever written, so this pointer into its parent
          // stays valid until the frame closes.
          carried = &parent.carried->back();
        } else {
          carried = &((*parent.carried)[parent.key] = base::Json(type));
        }
        role = Role::carried;
        break;
      case Role::dropped:
        break;
    }
  }
  Frame frame{.role = role, .carried = carried};
  if (const std::size_t count = namedMemberCount(role); count > 0) {
    frame.members = base::Json::object();
    frame.members.get_ref<base::Json::object_t&>().reserve(count);
  }
  frames_.push_back(std::move(frame));
}

SidecarDecoder::Role SidecarDecoder::enterRootMember(const std::string& key,
                                                     const base::Json& value) {
  struct NamedContainer {
    const char* key;
    base::Json::value_t type;
    const char* expected;
    Role role;
  };
  static constexpr NamedContainer kNamedContainers[] = {
      {"media", base::Json::value_t::object, kMap, Role::media},
      {"segments", base::Json::value_t::array, kOptionalList, Role::segmentList},
      {"order", base::Json::value_t::array, kOptionalList, Role::order},
      {"transcript", base::Json::value_t::object, kOptionalMap, Role::transcript},
      {"chapters", base::Json::value_t::array, kOptionalList, Role::chapterList},
      {"ai", base::Json::value_t::object, kOptionalMap, Role::ai},
  };
  for (const NamedContainer& named : kNamedContainers) {
    if (key != named.key) continue;
    // A repeated key replaces what the earlier one gave; null reads as absent.
    resetRootMember(named.role);
    // Null counts as absent once the earlier content is cleared. For "media" that leaves hasMedia_
    // false, so a null "media" fails when the root closes.
    if (value.is_null()) return Role::dropped;
    // A wrong type fails here, before any of its contents are read: "segments": {} fails with the
    // optional-list name.
    if (value.type() != named.type) failCast(value, named.expected);
    return named.role;
  }
  if (key == "generator") {
    // Checked with the document's other members when it closes.
    frames_.front().members[key] = value;
    return Role::dropped;
  }
  if (records::isNamedTopLevelKey(key)) return Role::dropped;  // "specVersion"
  return Role::carried;
}

void SidecarDecoder::resetRootMember(Role role) {
  // Clearing "order" also drops its fault, so a later valid "order" reads without one; "media"
  // only clears hasMedia_, so a repeated one must close again to count.
  switch (role) {
    case Role::media:
      hasMedia_ = false;
      return;
    case Role::segmentList:
      sidecar_.segments.clear();
      return;
    case Role::order:
      sidecar_.order.clear();
      sidecar_.orderFault.reset();
      return;
    case Role::transcript:
      sidecar_.cues.clear();
      return;
    case Role::chapterList:
      sidecar_.chapters.clear();
      return;
    case Role::ai:
      sidecar_.aiTitle.reset();
      return;
    default:
      return;
  }
}

void SidecarDecoder::close() {
  Frame frame = std::move(frames_.back());
  frames_.pop_back();
  switch (frame.role) {
    case Role::root:
      // "generator" defaults to "unknown" when absent. Media is required here because its member
      // may have been missing or null.
      sidecar_.generator = jf::optionalString(frame.members, "generator").value_or("unknown");
      if (!hasMedia_) failCast(nullptr, kMap);
      finished_ = true;
      return;
    case Role::media:
      sidecar_.file = jf::requireString(frame.members, "file");
      // The system would end the name at the NUL and open another file than the one named.
      if (sidecar_.file.find('\0') != std::string::npos) {
        throw base::FormatException("The media file name holds a NUL character: " + sidecar_.file);
      }
      sidecar_.durationMs = jf::requireInt(frame.members, "durationMs");
      hasMedia_ = true;
      return;
    case Role::segment:
      // The further keys gathered while this segment was open are moved into it; the next
      // segment's open resets them.
      sidecar_.segments.push_back(
          records::segmentFromMembers(frame.members, std::move(segmentExtra_)));
      return;
    case Role::cue:
      sidecar_.cues.push_back(records::cueFromMembers(frame.members));
      return;
    case Role::chapter:
      sidecar_.chapters.push_back(records::chapterFromMembers(frame.members));
      return;
    case Role::ai:
      sidecar_.aiTitle = jf::optionalString(frame.members, "title");
      return;
    default:
      return;
  }
}

// Sizes the reserved members: the eight named top-level keys, the five named segment keys, the
// cue's four, "file" and "durationMs" for media, "atMs" and "title" for a chapter, and "title" for
// ai.
std::size_t SidecarDecoder::namedMemberCount(Role role) {
  switch (role) {
    case Role::root:
      return 8;
    case Role::segment:
      return 5;
    case Role::cue:
      return 4;
    case Role::media:
    case Role::chapter:
      return 2;
    case Role::ai:
      return 1;
    default:
      return 0;
  }
}

}  // namespace core
