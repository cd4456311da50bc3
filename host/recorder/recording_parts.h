#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

// The part files of a recording: their names, and what a part on disk holds.
namespace host {

// The part file `number` of the take at `take`: its extension replaced by
// ".recording-part-<number>.mp4".
std::filesystem::path recordingPartPath(const std::filesystem::path& take, std::size_t number);

// `text` with each of the take's first `partCount` part files that it names named as the
// take: a message for the user speaks of the take, which the stop makes of its parts.
std::string namingTheTake(std::string text, const std::filesystem::path& take,
                          std::size_t partCount);

// A file name as recordingPartPath makes it: the take's name without its extension, and the
// part's number. Nothing for any other name.
struct PartName {
  std::string takeStem;
  std::size_t number = 0;
};
std::optional<PartName> parsePartName(const std::string& fileName);

enum class PartContent {
  missing,        // no regular file at the path (symbolic links are not ours)
  withoutFrames,  // empty, or an MP4 of ours in which neither picture nor sound decodes
  playable,       // an MP4 of ours with at least one decodable picture or sound
  foreign,        // something else: not recognisably one of our parts
};

// Looks at the file at `part`, decoding at most its first picture or sound. Blocking; any thread.
PartContent inspectPart(const std::filesystem::path& part);

// inspectPart, after cutting a part of ours that a crash or a full disk left ending in a
// torn fragment back to its last complete fragment, so that it plays, and joins, to its
// end. Blocking; any thread.
PartContent salvagePart(const std::filesystem::path& part);

}  // namespace host
