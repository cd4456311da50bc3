#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

// The project file of a take in memory: the records that carry its JSON document. All
// records are plain mutable values; the editor changes them in place. Times are integer
// milliseconds.
namespace core {

// Keys of a segment's `extra` that say the segment plays from another take's media.
inline constexpr const char* kSourceFileKey = "sourceFile";
inline constexpr const char* kSourceDurationKey = "sourceDurationMs";

inline constexpr const char* kStateKept = "kept";
inline constexpr const char* kStateDeleted = "deleted";

// One span [sourceInMs, sourceOutMs) of a source media file: the take's own media, or the
// file named by extra["sourceFile"] in the same folder.
struct Segment {
  std::string id;
  std::int64_t sourceInMs = 0;
  std::int64_t sourceOutMs = 0;
  std::string state = kStateKept;  // "kept" or "deleted"; any other string is carried
  std::optional<std::string> title;
  base::Json extra = base::Json::object();  // further keys, verbatim and in file order

  std::int64_t durationMs() const { return sourceOutMs - sourceInMs; }
  // True when the segment plays from the take's own media (no "sourceFile").
  bool isFromOwnMedia() const { return !extra.contains(kSourceFileKey); }

  // Throws base::TypeError when `json` is not an object or a named key has the wrong type.
  static Segment fromJson(const base::Json& json);
  base::Json toJson() const;

  bool operator==(const Segment&) const = default;
};

// One caption; positions in the take's own media (the source timeline).
struct TranscriptCue {
  std::string segId;  // the segment that held the start when the take was transcribed
  std::int64_t startMs = 0;
  std::int64_t endMs = 0;
  std::string text;

  base::Json toJson() const;
  bool operator==(const TranscriptCue&) const = default;
};

// A chapter mark at a position of the cut as played (the output timeline).
struct Chapter {
  std::int64_t atMs = 0;
  std::string title;

  base::Json toJson() const;
  bool operator==(const Chapter&) const = default;
};

// One decoded project file.
struct Sidecar {
  std::string generator;
  std::string file;  // media file name, relative to the sidecar's folder
  std::int64_t durationMs = 0;
  std::vector<Segment> segments;  // file order
  std::vector<std::string> order;  // ids of the segments that play, in play order
  base::Json extra = base::Json::object();  // every other top-level key, in file order
  std::optional<std::string> aiTitle;
  std::vector<Chapter> chapters;
  std::vector<TranscriptCue> cues;
  // Set when the file's "order" held an element that is not a string: the runtime's cast
  // text for it. Every operation that lists the cut fails with it, and so does toJson, so
  // a take whose cut cannot be listed is never written back with that element lost.
  std::optional<std::string> orderFault;

  // Decodes a whole document. Fails as a whole with base::TypeError (the runtime's cast
  // text) when the document is not an object, "media" or its "file" or "durationMs" is
  // missing, or a recognised key holds a value of the wrong type.
  static Sidecar fromJson(const base::Json& json);
  // The same from the document's text, without building it as a JSON value first (the
  // fast way for whole files and snapshots); also throws base::FormatException for text
  // that base::parseJson refuses.
  static Sidecar decode(std::string_view text);
  // The document in its write order: "specVersion" "0.2", "generator", "media",
  // "segments", "order", "transcript", "chapters", "ai", then every key of `extra`.
  // Throws base::TypeError when `orderFault` is set.
  base::Json toJson() const;

  // Carried values compare as JSON values do, where 1 equals 1.0; compare the written
  // text to tell integers and doubles apart.
  bool operator==(const Sidecar&) const = default;
};

}  // namespace core
