/*
 * Builds the table of the recorder methods as coroutines over one shared RecorderStore. Methods
 * that need a phase check it first and refuse with a StateError naming the current phase.
 * "record.start" applies, in order, the switches, the preference overrides, a kind or title match
 * and then a region; it starts the recorder and, if recording did not begin, puts back the source
 * that was selected before. "takes.list" reads the recordings folder directly instead of asking
 * the recorder.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "base/errors.h"
#include "base/json_fields.h"
#include "base/strings.h"
#include "core/control/control_messages.h"
#include "core/control/control_methods.h"

namespace core {

namespace {

using base::Json;
namespace messages = control_messages;
using Recorder = std::shared_ptr<RecorderStore>;

// The phase's name, used both in "status" and in every refusal text.
std::string phaseOf(const RecorderStore& recorder) {
  return std::string(recorderPhaseName(recorder.phase()));
}

void ensureIdle(const RecorderStore& recorder) {
  // For example, a start while the recorder is recording is answered "recorder is " plus that
  // phase's name plus ", need idle".
  if (recorder.phase() != RecorderPhase::idle) {
    throw base::StateError(messages::needIdle(phaseOf(recorder)));
  }
}

void ensureRecording(const RecorderStore& recorder) {
  if (recorder.phase() != RecorderPhase::recording) {
    throw base::StateError(messages::notRecording(phaseOf(recorder)));
  }
}

// A switch parameter counts only when it is a boolean; anything else is ignored.
std::optional<bool> flag(const Json& params, const char* key) {
  // A non-boolean value such as "mic": "yes" is ignored, not refused.
  const auto value = params.find(key);
  if (value == params.end() || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

Json optionalText(const std::optional<std::string>& text) {
  // An absent value is written as JSON null, not as an empty string.
  return text ? Json(*text) : Json();
}

QCoro::Task<Json> status(Recorder recorder) {
  // Stays JSON null when no source is selected; only kind and label are reported, not the id.
  Json selected;
  if (const auto& source = recorder->selectedSource()) {
    selected = Json::object();
    selected["kind"] = source->kind;
    selected["label"] = source->label;
  }
  Json result = Json::object();
  result["phase"] = phaseOf(*recorder);
  result["elapsedMs"] = static_cast<std::int64_t>(recorder->elapsed().count());
  result["lastSavedPath"] = optionalText(recorder->lastSavedPath());
  result["selectedSource"] = std::move(selected);
  co_return result;
}

QCoro::Task<Json> listSources(Recorder recorder) {
  // Sources are refreshed before listing, so the answer reflects the current displays and windows.
  co_await recorder->refreshSources();
  Json sources = Json::array();
  for (const CaptureSource& source : recorder->sources()) {
    Json entry = Json::object();
    entry["kind"] = source.kind;
    entry["id"] = source.id;
    entry["label"] = source.label;
    sources.push_back(std::move(entry));
  }
  co_return sources;
}

// Selects the first listed source of `kind` whose label contains `title` (both optional),
// ignoring case.
QCoro::Task<void> selectMatching(Recorder recorder, std::optional<std::string> kind,
                                 std::optional<std::string> title) {
  co_await recorder->refreshSources();
  // The title is lower-cased once and each label on every comparison; the first source in list
  // order that passes both filters wins. For example, title "Term" matches the label "My
  // terminal".
  const std::optional<std::string> needle =
      title ? std::optional(base::toLowerCase(*title)) : std::nullopt;
  for (const CaptureSource& source : recorder->sources()) {
    if (kind && source.kind != *kind) continue;
    if (needle && !base::contains(base::toLowerCase(source.label), *needle)) continue;
    recorder->select(source);
    co_return;
  }
  // The refusal shows the lower-cased title and "null" for an absent filter, e.g. kind=window
  // title=null.
  throw base::StateError(
      messages::noSourceMatches(kind.value_or("null"), needle.value_or("null")));
}

RegionRect regionOf(const Json& region) {
  // All four keys must be JSON integers, checked in the order x, y, w, h. The first bad key is
  // named, e.g. {"x":0,"y":0,"w":1.5} gives "region needs int w". The values are not range-checked
  // here.
  std::int64_t values[4] = {};
  const char* keys[4] = {"x", "y", "w", "h"};
  for (int i = 0; i < 4; ++i) {
    const auto value = region.find(keys[i]);
    if (value == region.end() || !value->is_number_integer()) {
      throw base::StateError(messages::regionNeedsInt(keys[i]));
    }
    values[i] = value->get<std::int64_t>();
  }
  return RegionRect{values[0], values[1], values[2], values[3]};
}

// Selects the region on the selected display, else on the first listed one.
QCoro::Task<void> selectRegion(Recorder recorder, RegionRect rect) {
  co_await recorder->refreshSources();
  std::optional<CaptureSource> display;
  // A selected display is preferred; otherwise the region goes on the first display listed; with
  // no display at all it is refused.
  if (recorder->selectedSource() && recorder->selectedSource()->kind == "display") {
    display = recorder->selectedSource();
  } else {
    const auto& sources = recorder->sources();
    const auto first = std::find_if(sources.begin(), sources.end(),
                                    [](const CaptureSource& s) { return s.kind == "display"; });
    if (first != sources.end()) display = *first;
  }
  if (!display) throw base::StateError(std::string(messages::kNoDisplayForRegion));
  recorder->select(CaptureSource::region(display->id, rect));
}

QCoro::Task<Json> startRecording(Recorder recorder, Json params) {
  // The idle check comes before any switch is touched, so a refused start changes nothing.
  ensureIdle(*recorder);

  // The recorder's own switches; they stay as set. Their failures become the recorder's
  // error and do not stop the start.
  if (const auto mic = flag(params, "mic")) recorder->toggleMic(*mic);
  if (const auto systemAudio = flag(params, "systemAudio")) recorder->toggleSystemAudio(*systemAudio);
  // Only the camera and annotate switches are awaited; mic and system audio take effect without
  // suspending.
  if (const auto camera = flag(params, "camera")) co_await recorder->toggleCamera(*camera);
  if (const auto annotate = flag(params, "annotate")) co_await recorder->toggleAnnotate(*annotate);

  // For this run of the program only: the preference file is not touched.
  if (const auto cleanDesktop = flag(params, "cleanDesktop")) {
    recorder->prefs()->overrideCleanDesktop(*cleanDesktop);
  }
  // Any string is passed on, including an empty one; a non-string is ignored.
  if (const auto device = params.find("micDevice"); device != params.end() && device->is_string()) {
    recorder->prefs()->overrideMicDeviceId(device->get<std::string>());
  }

  // A source chosen for this request that cannot be recorded (a region off every screen)
  // is not left selected: every later start would fail on it too.
  const std::optional<CaptureSource> previous = recorder->selectedSource();
  // A source match runs only when kind or title is given; otherwise the current selection is kept.
  std::optional<std::string> kind = base::json_fields::optionalString(params, "kind");
  std::optional<std::string> title = base::json_fields::optionalString(params, "title");
  if (kind || title) co_await selectMatching(recorder, std::move(kind), std::move(title));

  // After the match above, so that a matched display is the region's display.
  if (const auto region = params.find("region"); region != params.end() && region->is_object()) {
    // regionOf throws before anything is selected when a key is bad; a "region" that is not an
    // object is ignored.
    co_await selectRegion(recorder, regionOf(*region));
  }

  // Success is judged by the phase after the start, not by a return value.
  co_await recorder->startRecording();
  if (recorder->phase() != RecorderPhase::recording) {
    // The earlier source is put back only if there was one and the selection changed.
    if (previous && recorder->selectedSource() != previous) recorder->select(*previous);
    // An empty reason leaves the ": reason" suffix out of the refusal.
    const std::string reason = recorder->error() ? recorder->error()->toString() : "";
    throw base::StateError(messages::failedToStart(phaseOf(*recorder), reason));
  }
  co_return Json{{"recording", true}};
}

QCoro::Task<Json> stopRecording(Recorder recorder) {
  ensureRecording(*recorder);
  co_await recorder->stopRecording();
  Json result = Json::object();
  result["savedPath"] = optionalText(recorder->lastSavedPath());
  // A take that was not saved says why, as the palette does.
  if (!recorder->lastSavedPath() && recorder->error()) {
    result["reason"] = recorder->error()->toString();
  }
  co_return result;
}

QCoro::Task<Json> pauseToggle(Recorder recorder) {
  ensureRecording(*recorder);
  co_await recorder->pauseToggle();
  co_return Json{{"paused", recorder->paused()}};
}

QCoro::Task<Json> scrapLast(Recorder recorder) {
  ensureRecording(*recorder);
  // The scrap runs without suspending; once the phase check passes, the answer is always scrapped
  // true.
  recorder->scrapLast10();
  co_return Json{{"scrapped", true}};
}

// The media files directly in `folder`, newest first.
Json listTakes(const std::string& folder) {
  Json takes = Json::array();
  std::error_code error;
  // A missing folder, or one that is not a directory, gives an empty list and no error, since the
  // error_code form of the call does not throw.
  if (!std::filesystem::is_directory(folder, error)) return takes;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) throw base::FileError("Directory listing failed", folder, error.value());
  // On an error, increment ends the loop; the error is then reported after the loop.
  for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::string path = entries->path().string();
    // Only names ending in ".mp4" are listed, matched case-sensitively and directly in the folder,
    // without recursion.
    if (!path.ends_with(".mp4")) continue;
    struct stat info {};
    // Links are followed; a folder, or a link to nothing, is no file.
    if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
    Json take = Json::object();
    take["path"] = path;
    take["bytes"] = static_cast<std::int64_t>(info.st_size);
    // Seconds and nanoseconds become whole milliseconds, e.g. 12 s and 345678901 ns give 12345.
    take["modifiedMs"] = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 +
                         info.st_mtim.tv_nsec / 1000000;
    takes.push_back(std::move(take));
  }
  if (error) throw base::FileError("Directory listing failed", folder, error.value());
  // The stable sort puts newest first and keeps directory order among takes with equal times.
  std::stable_sort(takes.begin(), takes.end(), [](const Json& a, const Json& b) {
    return a["modifiedMs"].get<std::int64_t>() > b["modifiedMs"].get<std::int64_t>();
  });
  return takes;
}

QCoro::Task<Json> takesList(Recorder recorder) { co_return listTakes(recorder->recordingsDir()); }

}  // namespace

ControlHandlers recorderHandlers(std::shared_ptr<RecorderStore> recorder) {
  ControlHandlers table;
  // Each lambda holds the recorder's shared_ptr; methods without parameters ignore their params.
  table.set("status", [recorder](Json) { return status(recorder); });
  table.set("sources.list", [recorder](Json) { return listSources(recorder); });
  table.set("record.start",
            [recorder](Json params) { return startRecording(recorder, std::move(params)); });
  table.set("record.stop", [recorder](Json) { return stopRecording(recorder); });
  table.set("record.pause", [recorder](Json) { return pauseToggle(recorder); });
  table.set("record.scrapLast", [recorder](Json) { return scrapLast(recorder); });
  table.set("takes.list", [recorder](Json) { return takesList(recorder); });
  return table;
}

}  // namespace core
