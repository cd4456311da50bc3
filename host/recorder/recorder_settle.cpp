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

// Beyond the parts' own size, what a joined take may need for its index.
constexpr std::uintmax_t kJoinIndexAllowance = 1 << 20;

CaptureError partsKept() {
  return CaptureError(error_code::kPartsKept, std::string(messages::kPartsKeptForLackOfRoom));
}

// Whether the take's folder has room for the joined take: a join copies the parts'
// samples. When the room cannot be known, the join is tried.
bool roomToJoin(const std::vector<std::filesystem::path>& parts,
                const std::filesystem::path& target) {
  std::uintmax_t needed = kJoinIndexAllowance;
  std::error_code error;
  for (const auto& part : parts) {
    const std::uintmax_t size = std::filesystem::file_size(part, error);
    if (!error) needed += size;
  }
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const std::filesystem::space_info space = std::filesystem::space(folder, error);
  return error || space.available >= needed;
}

// Joins `parts` into `target`, or keeps them all where the disk has no room for the take:
// a join doomed to fill the disk is not begun.
void joinOrKeep(const std::vector<std::filesystem::path>& parts,
                const std::filesystem::path& target, const JoinParts& join) {
  if (!roomToJoin(parts, target)) throw partsKept();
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
