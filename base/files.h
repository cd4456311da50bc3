#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Whole-file reading and writing. All calls are synchronous and throw FileError.
namespace base {

enum class FileMode { ordinary, ownerOnly };

// Writes `contents` to a new temporary file beside `path`, flushes it and renames it over
// `path`, so readers see the old file or the new one, never a part. With `ownerOnly` the
// temporary file is created with mode 0600 from the start. On failure the old file is left
// as it was and the temporary file is removed.
void writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                         FileMode mode = FileMode::ordinary);

// The whole file as bytes.
std::string readFile(const std::filesystem::path& path);

// True when `path` names something that is not a directory (symbolic links followed).
bool fileExists(const std::filesystem::path& path);

// Creates `folder` with every missing parent; an existing folder is fine. Throws FileError.
void createFolders(const std::filesystem::path& folder);

}  // namespace base
