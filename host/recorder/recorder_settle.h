#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "host/contract/capture_services.h"
#include "host/desktop/pixel_size.h"

// Turning a stopped recording's part files into the one take file.
namespace host {

// Joins two or more `parts`, in order, into an MP4 at `target` that players and browsers
// can seek in, replacing `target` only once complete; the parts are left untouched.
// Blocking.
using JoinParts = std::function<void(const std::vector<std::filesystem::path>& parts,
                                     const std::filesystem::path& target)>;

// The parts that hold a picture or sound become `target`, each cut back to its last
// complete fragment when it ends in a torn one; parts without either are removed first (a
// part that is not recognisably ours is kept, so that its failure shows). One part is moved
// there (replacing `target`; a failed move leaves it where it was, base::FileError);
// several are joined and then removed (a failed join leaves every part on disk). None left
// → CaptureError "Recording file was not written.". Parts for whose take the disk has no
// room (several: too little free before their join, or a join that fills it; one: too
// little beside it for the project file that the application writes there) →
// CaptureError with the code "parts_kept", every part on disk, for a later attempt
// (recoverParts). The duration
// is the take file's own, in whole milliseconds (truncated), else `elapsedSeconds`.
// Blocking; runs off the main thread.
RecordingResult settleTake(const std::vector<std::filesystem::path>& parts,
                           const std::filesystem::path& target, double elapsedSeconds,
                           PixelSize size, const JoinParts& join);

}  // namespace host
