/*
 * Turns a finished recording's result and its notes into the take's first project file. The
 * segments come from buildTakeSegments. The notes (pauses, scraps, capture kind and video size) go
 * under "recording" in the sidecar's extra fields, with a UTC "createdAt" stamp beside them.
 * SidecarEditor writes the file at the path it derives from the media path.
 */
#include "core/recorder/take_project_file.h"

#include <filesystem>

#include "base/clock.h"
#include "base/json.h"
#include "core/model/sidecar_editor.h"

namespace core {
namespace {

constexpr const char* kGenerator = "brevanta/0.1.0";

}  // namespace

void writeFirstProjectFile(const RecordingResult& result, const RecordingNotes& notes,
                           std::chrono::system_clock::time_point createdAt) {
  TakeSegments take = buildTakeSegments(result.durationMs, notes.pauseMarks, notes.scraps);
  // Only the media's file name is stored, not its folder, because the project file is written
  // beside the media.
  Sidecar sidecar{.generator = kGenerator,
                  .file = std::filesystem::path(result.path).filename().string(),
                  .durationMs = result.durationMs,
                  .segments = std::move(take.segments),
                  .order = std::move(take.order)};

  base::Json pauses = base::Json::array();
  for (const std::int64_t mark : notes.pauseMarks) {
    base::Json pause = base::Json::object();
    pause["atMs"] = mark;
    pauses.push_back(std::move(pause));
  }
  base::Json scraps = base::Json::array();
  for (const ScrapRange& range : notes.scraps) {
    base::Json scrap = base::Json::object();
    scrap["fromMs"] = range.fromMs;
    scrap["toMs"] = range.toMs;
    // Every scrap gets the same reason string, the one matching scrapLast10's ten-second ranges.
    scrap["reason"] = "scrap-last-10";
    scraps.push_back(std::move(scrap));
  }
  base::Json video = base::Json::object();
  video["width"] = result.width;
  video["height"] = result.height;
  base::Json recording = base::Json::object();
  recording["capture"] = notes.capture;
  recording["video"] = std::move(video);
  recording["pauses"] = std::move(pauses);
  recording["scraps"] = std::move(scraps);

  // The stamp is UTC, unlike the take's name, which uses local time.
  sidecar.extra["createdAt"] = base::isoUtcStamp(createdAt);
  sidecar.extra["recording"] = std::move(recording);
  SidecarEditor::write(SidecarEditor::sidecarPathFor(result.path), sidecar);
}

}  // namespace core
