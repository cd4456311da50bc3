#pragma once

#include <filesystem>
#include <vector>

#include "host/contract/capture_services.h"
#include "host/recorder/recorder_settle.h"
#include "host/recorder/take_claims.h"

// The part files that recordings which never stopped left behind (the program was killed,
// or the stop failed), turned into takes as the stop would have done.
namespace host {

// Looks at the files directly in `folder` named as parts of a take (see parsePartName) and
// settles each take's parts, unless `claims` holds them (a recording of this process is
// using them) or a file is already at the take's path: parts with neither picture nor
// sound are removed, the others joined in order into the take file "<folder>/<name>.mp4"
// and removed.
// A take one of whose parts is not recognisably ours is left as it is, and so is every
// file of another name. A take whose settling fails keeps its parts for the next attempt.
// Running it again finds nothing more to do. Blocking; any thread. Gives the takes made,
// in the order of their names.
std::vector<RecoveredTake> recoverParts(const std::filesystem::path& folder,
                                        const JoinParts& join, TakeClaims& claims);

}  // namespace host
