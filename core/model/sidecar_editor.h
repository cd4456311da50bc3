#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/model/sidecar.h"

namespace core {

// Suffix of every project file; a take's project file sits beside its media.
inline constexpr std::string_view kSidecarSuffix = ".quorvane.json";

// A project file is a few hundred kilobytes even for a take of hours; anything far larger
// is not one, and reading it whole would stall the interface.
inline constexpr std::size_t kMaxSidecarBytes = 64 * 1024 * 1024;

// Reading, writing and naming of project files. Synchronous; call from the main thread.
class SidecarEditor {
 public:
  SidecarEditor() = delete;

  // Reads and decodes the whole file. Fails as a whole, with a readable text: base::FileError
  // when the file cannot be read or is no regular file of at most kMaxSidecarBytes (a FIFO
  // or a device is refused without waiting on it), base::FormatException when its bytes are
  // not UTF-8 or not JSON, base::TypeError when the document does not have the project
  // file's shape.
  static Sidecar read(const std::string& sidecarPath);

  // Writes the whole document, indented by two spaces and without a trailing newline, to a
  // temporary file beside `sidecarPath` that then replaces it; on failure (base::FileError,
  // or base::TypeError from Sidecar::toJson) the old file is left as it was.
  static void write(const std::string& sidecarPath, const Sidecar& sidecar);

  // The project file of a media or project file path: "/a/Take.mp4" gives
  // "/a/Take.quorvane.json"; a path that already ends in the suffix comes back unchanged.
  static std::string sidecarPathFor(std::string_view path);

  // The folder that holds `path`: what comes before its last "/", "/" for a file at the
  // root, "." for a bare name.
  static std::string folderOf(std::string_view path);

  // The take's media: the sidecar's folder, "/", and the media file name it records.
  static std::string mediaPathOf(std::string_view sidecarPath, const Sidecar& sidecar);

  // The take's base name: the sidecar's file name without the suffix
  // ("/x/Demo take.quorvane.json" gives "Demo take").
  static std::string baseNameOf(std::string_view sidecarPath);
};

}  // namespace core
