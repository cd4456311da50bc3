#include "core/recorder/recorder_store.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/log.h"
#include "core/model/sidecar_editor.h"
#include "core/recorder/take_project_file.h"

namespace core {
namespace {

// The recorded time at which each part but the last ended: where the recording was paused.
std::vector<std::int64_t> pauseMarksBetween(const std::vector<std::int64_t>& partDurationsMs) {
  std::vector<std::int64_t> marks;
  std::int64_t recordedMs = 0;
  for (std::size_t part = 0; part + 1 < partDurationsMs.size(); ++part) {
    recordedMs += partDurationsMs[part];
    marks.push_back(recordedMs);
  }
  return marks;
}

}  // namespace

QCoro::Task<std::vector<std::string>> RecorderStore::recoverLeftoverTakes() {
  auto self = shared_from_this();
  std::vector<RecoveredTake> recovered;
  try {
    recovered = co_await capture_->recoverParts(recordingsDir_);
  } catch (...) {
    base::debugLog("recorder: leftover parts not recovered: " + base::describeCurrentFailure());
    co_return std::vector<std::string>{};
  }
  std::vector<std::string> made;
  for (const RecoveredTake& recovery : recovered) {
    made.push_back(recovery.take.path);
    const auto kept = keptTakes_.extract(recovery.take.path);
    try {
      if (base::fileExists(SidecarEditor::sidecarPathFor(recovery.take.path))) continue;
      // Without notes from this run, what source was recorded and what was scrapped died
      // with the program.
      const RecordingNotes notes = kept ? kept.mapped()
                                        : RecordingNotes{pauseMarksBetween(recovery.partDurationsMs),
                                                         {}, "screen"};
      writeFirstProjectFile(recovery.take, notes, clock_.now());
      base::debugLog("recorder: recovered " + recovery.take.path);
    } catch (...) {
      base::debugLog("recorder: no project file for the recovered " + recovery.take.path + ": " +
                     base::describeCurrentFailure());
    }
  }
  co_return made;
}

}  // namespace core
