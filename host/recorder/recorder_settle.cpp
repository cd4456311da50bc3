#include "host/recorder/recorder_settle.h"

#include <system_error>

#include "base/files.h"
#include "base/log.h"
#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"
#include "host/linux/ff_input.h"
#include "host/media/fragmented_mp4_finalizer.h"
#include "host/recorder/recording_parts.h"

namespace host {
namespace {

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
    join(existing, target);
    for (const auto& part : existing) {
      std::error_code ignored;  // a part left behind costs only space
      std::filesystem::remove(part, ignored);
    }
  }
  return {target.string(), takeDurationMs(target, elapsedSeconds), size.width, size.height};
}

}  // namespace host
