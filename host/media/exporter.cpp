#include "host/media/exporter.h"

#include <exception>
#include <string>

#include "base/files.h"
#include "base/log.h"
#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"
#include "host/linux/ff_error.h"
#include "host/media/export_checkpoint.h"
#include "host/media/export_copy.h"
#include "host/media/export_frame_copy.h"
#include "host/media/export_render.h"

namespace host::Exporter {
namespace {

// A leftover that cannot be removed only fails the next attempt, which says why.
void removeQuietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// Runs one attempt into `temporary`, which is removed first, and again after a failure.
template <typename Attempt>
auto attempt(const std::filesystem::path& temporary, Attempt&& run) {
  removeQuietly(temporary);
  try {
    return run();
  } catch (...) {
    removeQuietly(temporary);
    throw;
  }
}

// Called in a handler: a full disk fails every way alike, so the next way would only fail
// again, more slowly; and an export stopped because the program ends tries no other way.
void rethrowWhenNoWayCanSucceed(const std::exception& failure) {
  const auto* ffFailure = dynamic_cast<const ff::Error*>(&failure);
  if (ffFailure != nullptr && ffFailure->outOfRoom()) throw;
  if (dynamic_cast<const ExportStopped*>(&failure) != nullptr) throw;
}

// The cheapest way that is exact: every sample copied (cuts on keyframes and sound
// packets), else the picture copied frame by frame with the sound encoded anew, else the
// whole cut re-encoded. A failed way leaves nothing behind and only its reason in the
// log; the re-encode's failure is the one reported, or the first that found no room or
// was stopped.
void copyOrRender(const Composition& composition, const std::filesystem::path& temporary,
                  IndexPlacement index) {
  bool copied = false;
  try {
    copied = attempt(temporary, [&] { return copyComposition(composition, temporary, index); });
  } catch (const std::exception& failure) {
    rethrowWhenNoWayCanSucceed(failure);
    copied = false;
  }
  if (copied) {
    base::debugLog("export: every sample copied");
    return;
  }
  try {
    const FrameCopyCount frames =
        attempt(temporary, [&] { return copyFramesOfComposition(composition, temporary, index); });
    base::debugLog("export: picture copied from each span's first keyframe on (" +
                   std::to_string(frames.copied) + " frames copied, " + std::to_string(frames.encoded) +
                   " encoded), sound encoded");
    return;
  } catch (const std::exception& refusal) {
    rethrowWhenNoWayCanSucceed(refusal);
    base::debugLog(std::string("export: the whole cut re-encoded, its picture not copied: ") + refusal.what());
  }
  attempt(temporary, [&] { renderComposition(composition, std::nullopt, temporary, index); });
}

void moveIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& output) {
  try {
    base::moveFile(temporary, output);
  } catch (...) {
    removeQuietly(temporary);
    throw;
  }
}

bool hasPicture(const Composition& composition) {
  for (const CompositionTrack* track : composition.tracksOf(MediaType::video)) {
    for (const TrackSegment& segment : track->segments) {
      if (segment.stream().width > 0 && segment.stream().height > 0) return true;
    }
  }
  return false;
}

}  // namespace

Composition buildComposition(const std::filesystem::path& source, const std::vector<Span>& spans) {
  return Composition::build(source, spans);
}

void exportCut(const std::filesystem::path& source, const std::vector<Span>& spans,
               const std::filesystem::path& output, const std::optional<Look>& look) {
  const Composition composition = buildComposition(source, spans);
  const std::filesystem::path temporary = temporaryPathFor(output);
  if (look && hasPicture(composition)) {
    attempt(temporary, [&] { renderComposition(composition, look, temporary, IndexPlacement::front); });
  } else {
    copyOrRender(composition, temporary, IndexPlacement::front);
  }
  moveIntoPlace(temporary, output);
}

void concat(const std::vector<std::filesystem::path>& parts, const std::filesystem::path& target) {
  if (parts.empty()) throw CaptureError(std::string(messages::kConcatFailed));
  const std::filesystem::path temporary = temporaryPathFor(target);
  copyOrRender(Composition::ofWholeFiles(parts), temporary, IndexPlacement::end);
  moveIntoPlace(temporary, target);
}

std::filesystem::path temporaryPathFor(const std::filesystem::path& output) {
  return output.parent_path() / ("." + output.filename().string() + ".part");
}

}  // namespace host::Exporter
