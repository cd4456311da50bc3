#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/file_descriptor.h"

// Temporary renders (previews, Drive uploads) live in a folder that only this user can
// enter, never loose in the shared temporary folder where another user could plant or
// read them. Main thread only.
namespace core::temp_renders {

inline constexpr std::string_view kPreviewPrefix = "brevanta-preview-";
inline constexpr std::string_view kDrivePrefix = "brevanta-drive-";

// "<temp dir>/brevanta-<uid>", created with mode 0700 when missing. An existing one is used
// only when it is a real folder (not a link) owned by this user that nobody else may
// enter; otherwise a fresh folder "<temp dir>/brevanta-XXXXXX" is made once for this
// process. The temp dir is TMPDIR, else /tmp. Throws base::FileError.
std::filesystem::path folder();

// The name of a render that is being written, held from the moment it is chosen until the
// reservation ends: an advisory lock on "<render>.lock" beside it tells removeRenders, of
// this process or of another instance of the program run by the same user, to leave the
// render and the host's temporary file of it alone. The render itself stays when the
// reservation ends; the lock file goes.
class RenderReservation {
 public:
  // Reserves folder()/`prefix` + milliseconds since the epoch of `now` + ".mp4", or, when
  // a render still being written has that name, the next millisecond that is free.
  // Throws base::FileError.
  static RenderReservation reserve(std::string_view prefix,
                                   std::chrono::system_clock::time_point now);
  RenderReservation(RenderReservation&&) noexcept = default;
  RenderReservation& operator=(RenderReservation&&) = delete;
  ~RenderReservation();

  const std::string& path() const { return path_; }

 private:
  RenderReservation(std::string path, base::FileDescriptor lock)
      : path_(std::move(path)), lock_(std::move(lock)) {}

  std::string path_;
  base::FileDescriptor lock_;  // holds the lock; -1 once moved from
};

// Removes every file of folder() whose name contains `prefix`, except those of renders
// that a reservation holds: the render, the host's temporary file of it
// ("." + name + ".part") and its lock file. Never throws: a file that cannot be removed,
// or a folder that cannot be made, is passed over.
void removeRenders(std::string_view prefix);

}  // namespace core::temp_renders
