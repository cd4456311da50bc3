#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/channels/capture_channel.h"
#include "core/recorder/take_segments.h"

namespace core {

// What a recording knew of its take besides the media: where it was paused (recorded
// milliseconds), what was scrapped, and the kind of source it captured ("screen" when
// unknown).
struct RecordingNotes {
  std::vector<std::int64_t> pauseMarks;
  std::vector<ScrapRange> scraps;
  std::string capture;
};

// Writes the first project file of the take `result` names, beside its media: its
// segments cut at the pauses and scraps, and the recording's notes, stamped `createdAt`.
// Throws base::FileError when the file cannot be written.
void writeFirstProjectFile(const RecordingResult& result, const RecordingNotes& notes,
                           std::chrono::system_clock::time_point createdAt);

}  // namespace core
