#include "host/recorder/recorder_settle.h"

#include <system_error>

#include "base/files.h"
#include "base/log.h"
#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"
#include "host/linux/ff_error.h"
#include "host/linux/ff_input.h"
#include "host/media/fragmented_mp4_finalizer.h"
#include "host/recorder/recording_parts.h"

namespace host {
namespace {

// Beside every take the application writes its project file, without which the take
// stays out of the library: a take is made only where that has room too.
constexpr std::uintmax_t kRoomBesideTake = 64 << 10;
// Beyond the parts' own size, what a joined take may need for its index.
constexpr std::uintmax_t kJoinIndexAllowance = 1 << 20;

CaptureError partsKept() {
  return CaptureError(error_code::kPartsKept, std::string(messages::kPartsKeptForLackOfRoom));
}

// Whether the take's folder has `bytes` free. When that cannot be known, it is taken to.
bool roomFor(std::uintmax_t bytes, const std::filesystem::path& target) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(folder, error);
  return error || space.available >= bytes;
}

// A join copies the parts' samples; once it is done, their room is free again.
std::uintmax_t bytesToJoin(const std::vector<std::filesystem::path>& parts) {
  std::uintmax_t needed = kJoinIndexAllowance;
  std::error_code error;
  for (const auto& part : parts) {
    const std::uintmax_t size = std::filesystem::file_size(part, error);
    if (!error) needed += size;
  }
  return needed;
}

// Joins `parts` into `target`, or keeps them all where the disk has no room for the take:
// a join doomed to fill the disk is not begun.
void joinOrKeep(const std::vector<std::filesystem::path>& parts,
                const std::filesystem::path& target, const JoinParts& join) {
  if (!roomFor(bytesToJoin(parts), target)) throw partsKept();
  try {
    join(parts, target);
  } catch (const ff::Error& failure) {
    if (failure.outOfRoom()) throw partsKept();
    throw;
  }
}

std::int64_t takeDurationMs(const std::filesystem::path& take, double elapsedSeconds) {
  try {
    const auto info = ff::probe(take);
    if (info->durationUs > 0) return info->durationUs / 1000;
  } catch (const std::exception&) {
    // A take whose duration cannot be read still settles; the elapsed time stands in.
  }
  return static_cast<std::int64_t>(elapsedSeconds * 1000.0);
}

}  // namespace

RecordingResult settleTake(const std::vector<std::filesystem::path>& parts,
                           const std::filesystem::path& target, double elapsedSeconds,
                           PixelSize size, const JoinParts& join) {
  std::vector<std::filesystem::path> existing;
  for (const auto& part : parts) {
    switch (salvagePart(part)) {
      case PartContent::missing: break;
      case PartContent::withoutFrames: {
        std::error_code ignored;  // an empty part costs only a name in the folder
        std::filesystem::remove(part, ignored);
        break;
      }
      case PartContent::playable:
      case PartContent::foreign: existing.push_back(part); break;
    }
  }
  if (existing.empty()) throw CaptureError(std::string(messages::kRecordingFileNotWritten));
  if (existing.size() == 1) {
    // A move takes no room; the project file beside the take does.
    if (!roomFor(kRoomBesideTake, target)) throw partsKept();
    // A finished part is already a whole take: it is moved, never rewritten. Made regular
    // where it lies, it opens without a walk through all its fragments; left fragmented, it
    // still plays and seeks.
    base::moveFile(existing.front(), target);
    if (const auto why = finalizeFragmentedMp4(target)) {
      base::debugLog("The take " + target.string() + " stays fragmented: " + *why);
    }
  } else {
    joinOrKeep(existing, target, join);
    for (const auto& part : existing) {
      std::error_code ignored;  // a part left behind costs only space
      std::filesystem::remove(part, ignored);
    }
  }
  return {target.string(), takeDurationMs(target, elapsedSeconds), size.width, size.height};
}

}  // namespace host
