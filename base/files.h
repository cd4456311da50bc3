#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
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

// Renames `from` to `to` in one step, replacing any file at `to`; both in one file system.
// On failure nothing has moved.
void moveFile(const std::filesystem::path& from, const std::filesystem::path& to);

// The whole file as bytes.
std::string readFile(const std::filesystem::path& path);

struct RegularFile {
  std::string bytes;
  std::chrono::system_clock::time_point modified;
};

// The whole of a regular file of at most `maxBytes` bytes, with its modification time, for
// files named by others. Opened without blocking and checked on the open descriptor, so a
// FIFO or a device in the file's place can neither stall the caller nor feed it without
// end: those fail with FileError, as does a larger file.
RegularFile readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

// True when `path` names something that is not a directory (symbolic links followed).
bool fileExists(const std::filesystem::path& path);

// Creates `folder` with every missing parent; an existing folder is fine. Throws FileError.
void createFolders(const std::filesystem::path& folder);

// createFolders, but `folder` itself is for its owner alone (mode 0700): made so, or
// narrowed to it when it exists. For folders of credentials and sockets. Throws FileError.
void createPrivateFolder(const std::filesystem::path& folder);

// The most names firstFreeName tries.
inline constexpr int kMaxNameCandidates = 10000;

// The first of candidate(1), candidate(2), … that `isTaken` calls free. At most
// kMaxNameCandidates are tried, so a check that never finds one free cannot loop forever;
// then FileError (EEXIST) names candidate(1).
std::string firstFreeName(const std::function<std::string(int number)>& candidate,
                          const std::function<bool(const std::string& name)>& isTaken);

}  // namespace base
