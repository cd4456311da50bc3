#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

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

// A path in folder(): `prefix`, milliseconds since the epoch of `now`, ".mp4".
std::string renderPath(std::string_view prefix, std::chrono::system_clock::time_point now);

// Removes every file of folder() whose name contains `prefix`. Never throws: a file that
// cannot be removed, or a folder that cannot be made, is passed over.
void removeRenders(std::string_view prefix);

}  // namespace core::temp_renders
