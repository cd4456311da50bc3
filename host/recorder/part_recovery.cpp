/*
 * Gathers the part files left in a folder, groups them by take, and settles each take's parts into
 * one take file. recoverParts walks the groups in name order, builds each take's path as
 * "<name>.mp4" and hands the group to recoverTake. recoverTake claims the take, gives up when a
 * file already sits at its path or any part is not a recording part, removes the parts without
 * frames, and joins the playable ones using their summed duration. A failure in one take is logged
 * and the next take goes on.
 */
#include "host/recorder/part_recovery.h"

#include <map>
#include <optional>
#include <system_error>

#include "base/errors.h"
#include "base/log.h"
#include "host/linux/ff_input.h"
#include "host/recorder/recording_parts.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Parts by take name, each take's in the order of their numbers.
using PartsByTake = std::map<std::string, std::map<std::size_t, fs::path>>;

PartsByTake partsIn(const fs::path& folder) {
  PartsByTake parts;
  // A missing or unreadable folder sets `error` and ends the loop with no parts; a failing step of
  // the iteration ends it the same way.
  std::error_code error;  // no folder, no parts
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    // Files whose names do not parse as parts are passed over, so they are never touched.
    if (auto name = parsePartName(entry->path().filename().string())) {
      parts[name->takeStem][name->number] = entry->path();
    }
  }
  return parts;
}

std::optional<RecoveredTake> recoverTake(const fs::path& take,
                                         const std::map<std::size_t, fs::path>& numbered,
                                         const JoinParts& join, TakeClaims& claims) {
  // A claim held elsewhere means a running recording uses these parts. The claim is held until
  // this take has been settled.
  const std::optional<TakeClaims::Claim> claim = claims.claim(take);
  if (!claim) return std::nullopt;
  std::error_code error;
  // symlink_status also counts a dangling link as something already at the take's path.
  if (fs::exists(fs::symlink_status(take, error))) {
    base::debugLog("recorder: leftover parts of '" + take.string() +
                   "' kept: a file is already at the take's path");
    return std::nullopt;
  }
  std::vector<fs::path> playable, empty;
  std::vector<std::int64_t> durationsMs;
  PixelSize size;
  for (const auto& [number, part] : numbered) {
    switch (salvagePart(part)) {
      case PartContent::foreign:
        base::debugLog("recorder: leftover parts of '" + take.string() + "' kept: '" +
                       part.string() + "' is not a recording part");
        return std::nullopt;
      case PartContent::withoutFrames: empty.push_back(part); break;
      // A missing part adds nothing and has nothing to remove.
      case PartContent::missing: break;
      case PartContent::playable: {
        const auto info = ff::probe(part);
        playable.push_back(part);
        // Microseconds are cut to whole milliseconds: 2,499,999 µs gives 2499 ms.
        durationsMs.push_back(info->durationUs / 1000);
        for (const ff::StreamInfo& stream : info->streams) {
          // The first video stream found, in part order, gives the take's size; it stays empty
          // when no part has video.
          if (stream.kind == ff::MediaKind::video && size == PixelSize{}) {
            size = {stream.width, stream.height};
          }
        }
        break;
      }
    }
  }
  // Removal errors are ignored. The empty parts go even when no playable part is left.
  for (const fs::path& part : empty) fs::remove(part, error);  // nothing in them to keep
  if (playable.empty()) return std::nullopt;
  std::int64_t totalMs = 0;
  for (const std::int64_t ms : durationsMs) totalMs += ms;
  // Two parts of 1500 and 2250 ms give a total of 3.75 seconds.
  return RecoveredTake{settleTake(playable, take, double(totalMs) / 1000.0, size, join),
                       std::move(durationsMs)};
}

}  // namespace

std::vector<RecoveredTake> recoverParts(const fs::path& folder, const JoinParts& join,
                                        TakeClaims& claims) {
  std::vector<RecoveredTake> recovered;
  for (const auto& [name, numbered] : partsIn(folder)) {
    const fs::path take = folder / (name + ".mp4");
    try {
      if (auto result = recoverTake(take, numbered, join, claims)) {
        recovered.push_back(std::move(*result));
      }
    } catch (...) {
      base::debugLog("recorder: leftover parts of '" + take.string() +
                     "' kept: " + base::describeCurrentFailure());
    }
  }
  return recovered;
}

}  // namespace host
