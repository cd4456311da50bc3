#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/model/sidecar_editor.h"
#include "tests/core/editor/storyboard_store_fixture.h"

// Takes in a recordings folder, as the library lists them: a project file and a stand-in
// media file each.
namespace testing_support {

struct LibraryTake {
  std::string name;  // the files' name without their suffixes
  std::optional<std::string> title;
  std::vector<std::string> cues;
  bool exported = false;          // the hand-off lists a file export
  bool publishedToDrive = false;  // the hand-off lists a Drive publish
  std::int64_t durationMs = 65000;
  int keptSegments = 2;
  std::chrono::system_clock::duration age{};  // the project file was written this long ago
};

// Writes `take` into `folder` and returns its project file's path.
inline std::string writeLibraryTake(const std::string& folder, const LibraryTake& take) {
  std::vector<std::pair<std::int64_t, std::int64_t>> spans;
  for (int i = 0; i < take.keptSegments; ++i) spans.emplace_back(i * 1000, (i + 1) * 1000);
  core::Sidecar sidecar = takeOf(spans, take.durationMs);
  sidecar.file = take.name + ".mp4";
  sidecar.aiTitle = take.title;
  for (const std::string& text : take.cues) {
    sidecar.cues.push_back({.segId = "seg_01", .startMs = 0, .endMs = 500, .text = text});
  }
  base::Json handoff = {{"exports", base::Json::array()}, {"publishes", base::Json::array()}};
  if (take.exported) handoff["exports"].push_back({{"kind", "file"}, {"path", "/cuts/a.mp4"}});
  if (take.publishedToDrive) handoff["publishes"].push_back({{"kind", "drive"}, {"url", "https://x"}});
  sidecar.extra["handoff"] = handoff;
  const std::string sidecarPath = folder + "/" + take.name + ".quorvane.json";
  core::SidecarEditor::write(sidecarPath, sidecar);
  std::ofstream(folder + "/" + sidecar.file, std::ios::binary) << "media";
  const auto modified = std::chrono::system_clock::now() - take.age;
  const auto sinceEpoch = modified.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
  const struct timespec times[2] = {
      {seconds.count(), 0},
      {seconds.count(),
       std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds).count()}};
  ::utimensat(AT_FDCWD, sidecarPath.c_str(), times, 0);
  return sidecarPath;
}

}  // namespace testing_support
