#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "host/contract/capture_services.h"
#include "host/desktop/pixel_size.h"

// Turning a stopped recording's part files into the one take file.
namespace host {

// Joins `parts`, in order, into a regular MP4 at `target` that players and browsers can
// seek in, replacing `target` only once complete; the parts are left untouched. Blocking.
using JoinParts = std::function<void(const std::vector<std::filesystem::path>& parts,
                                     const std::filesystem::path& target)>;

// The parts that hold a picture are joined into `target` and then removed, each cut back
// to its last complete fragment when it ends in a torn one; parts without a picture are
// removed first (a part that is not recognisably ours is kept and joined, so that its
// failure shows). None left → CaptureError "Recording file was not written."; a failed
// join leaves every remaining part on disk. The duration is the take file's own, in whole
// milliseconds (truncated), else `elapsedSeconds`. Blocking; runs off the main thread.
RecordingResult settleTake(const std::vector<std::filesystem::path>& parts,
                           const std::filesystem::path& target, double elapsedSeconds,
                           PixelSize size, const JoinParts& join);

}  // namespace host
