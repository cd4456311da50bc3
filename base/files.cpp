/*
 * Reads and writes whole files with POSIX calls and reports failures as FileError.
 * writeFileAtomically first follows symbolic links to the real target and works out the final
 * mode. It then creates an exclusive temporary file in the target's folder, writes, syncs and
 * closes it, and renames it over the target; if any step fails, the temporary file is unlinked.
 * readFile and readRegularFile share readAll, and readRegularFile also checks the file's type and
 * size on the open descriptor. Helpers create folders and pick the first free name.
 */
#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <random>

#include "base/errors.h"
#include "base/file_descriptor.h"

namespace base {

namespace {

std::string randomSuffix() {
  // Each thread seeds its own generator once from random_device.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // sizeof counts the terminating NUL, so subtracting 2 gives 35, the last index of the 36 letters
  // and digits.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string suffix(8, '\0');
  for (char& c : suffix) c = kAlphabet[pick(generator)];
  return suffix;
}

struct TemporaryFile {
  std::filesystem::path path;
  int fd;
};

// Creates a new file beside `target` that nobody else can have opened (O_EXCL).
TemporaryFile createTemporaryBeside(const std::filesystem::path& target, mode_t mode) {
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  // For "config.json" the name is ".config.json.tmp-" plus eight random characters. It sits in the
  // same folder, so the later rename stays within one file system.
  const std::string stem = "." + target.filename().string() + ".tmp-";
  // EEXIST means the name collided, so another suffix is tried. Any other errno fails at once.
  // After 100 collisions the error is EEXIST and names the target.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = folder / (stem + randomSuffix());
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return {std::move(candidate), fd};
    if (errno != EEXIST) throw FileError("Cannot create file", candidate.string(), errno);
  }
  throw FileError("Cannot create file", target.string(), EEXIST);
}

void writeAll(int fd, std::string_view contents, const std::filesystem::path& path) {
  while (!contents.empty()) {
    // write may take fewer bytes than offered, so the view moves past what was written and the
    // loop goes on. EINTR is retried.
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw FileError("Cannot write to file", path.string(), errno);
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The mode a rewrite should give the file: a credential file is owner-only; an ordinary
// file keeps the mode it had, as writing in place would have kept it.
std::optional<mode_t> modeToApply(const std::filesystem::path& path, FileMode mode) {
  // ownerOnly always gives 0600, whatever the mode of the existing file.
  if (mode == FileMode::ownerOnly) return S_IRUSR | S_IWUSR;
  struct stat existing {};
  // Only a regular file passes on its permission bits, including setuid, setgid and sticky
  // (07777). A missing file gives nullopt, so the temporary file keeps its creation mode as
  // reduced by umask.
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    return existing.st_mode & 07777;
  }
  return std::nullopt;
}

// Where the bytes of `path` live: a symbolic link (even one whose target does not exist
// yet) is written through, as writing in place would have done, instead of being replaced
// by a plain file.
std::filesystem::path writeTarget(const std::filesystem::path& path) {
  constexpr int kMaxLinks = 40;  // the kernel's own limit for one lookup
  std::filesystem::path target = path;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    std::error_code error;
    // symlink_status does not follow links, and an error (such as a missing path) counts as "not a
    // link". So the target of a dangling link is returned to be created.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, error))) {
      return target;
    }
    const std::filesystem::path next = std::filesystem::read_symlink(target, error);
    if (error) throw FileError("Cannot resolve link", path.string(), error.message());
    // A relative link is resolved against the folder holding the link: "/a/b" pointing to "c"
    // becomes "/a/c".
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  throw FileError("Cannot resolve link", path.string(), ELOOP);
}

// Reads from `fd` to its end, or until more than `limit` bytes have come.
std::string readAll(int fd, const std::filesystem::path& path, std::size_t expected,
                    std::size_t limit) {
  std::string contents;
  // The reservation never goes past the limit, so a large reported size does not make it allocate
  // more.
  contents.reserve(std::min(expected, limit));
  char buffer[65536];
  // Reading goes on while the size is at most the limit, so at most one more buffer is read past
  // it. The caller then spots the overflow as size > limit.
  while (contents.size() <= limit) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      throw FileError("Cannot read file", path.string(), errno);
    }
    if (count == 0) break;
    contents.append(buffer, static_cast<std::size_t>(count));
  }
  return contents;
}

std::string sizeText(std::size_t bytes) {
  constexpr std::size_t kMebibyte = 1024 * 1024;
  // 0 gives "0 MiB", 1048576 gives "1 MiB" and 1000 gives "1000 bytes".
  if (bytes % kMebibyte == 0) return std::to_string(bytes / kMebibyte) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::chrono::system_clock::time_point timeOf(const struct timespec& time) {
  // Seconds and nanoseconds are added, then duration_cast truncates the sum to the system clock's
  // resolution.
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& requestedPath, std::string_view contents,
                         FileMode mode) {
  const std::filesystem::path path = writeTarget(requestedPath);
  // With ownerOnly the file is created as 0600, so it is never open to others, even before fchmod.
  // 0666 is reduced by umask.
  const mode_t createMode = mode == FileMode::ownerOnly ? 0600 : 0666;
  const std::optional<mode_t> finalMode = modeToApply(path, mode);
  TemporaryFile temporary = createTemporaryBeside(path, createMode);
  FileDescriptor fd(temporary.fd);
  try {
    // fchmod sets the exact mode without umask, so an existing file's mode carries over to the
    // replacement.
    if (finalMode && ::fchmod(fd.get(), *finalMode) != 0) {
      throw FileError("Cannot set the mode of file", temporary.path.string(), errno);
    }
    writeAll(fd.get(), contents, temporary.path);
    // The bytes are synced to storage before the rename makes them visible under `path`.
    if (::fsync(fd.get()) != 0) throw FileError("Cannot flush file", temporary.path.string(), errno);
    // close reports its own failure and sets the descriptor to -1, so the destructor does not
    // close it again.
    if (fd.close() != 0) throw FileError("Cannot close file", temporary.path.string(), errno);
    moveFile(temporary.path, path);
  } catch (...) {
    ::unlink(temporary.path.c_str());
    // The temporary file is gone, also after a failed rename, and the first failure goes on to the
    // caller unchanged.
    throw;
  }
}

void moveFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  // rename works only within one file system; across two it fails with EXDEV.
  if (::rename(from.c_str(), to.c_str()) != 0) throw FileError("Cannot rename file", to.string(), errno);
}

std::string readFile(const std::filesystem::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw FileError("Cannot open file", path.string(), errno);
  struct stat info {};
  // A size of 0, for an empty file or one whose size is not known in advance, reserves nothing,
  // and the file is read to its end anyway.
  const bool sized = ::fstat(fd.get(), &info) == 0 && info.st_size > 0;
  const std::size_t expected = sized ? static_cast<std::size_t>(info.st_size) : 0;
  return readAll(fd.get(), path, expected, std::numeric_limits<std::size_t>::max());
}

RegularFile readRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
  // O_NONBLOCK keeps the open from blocking on a FIFO that has no writer. fstat on this same
  // descriptor checks the very object that will be read.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) throw FileError("Cannot open file", path.string(), errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) throw FileError("Cannot read file", path.string(), errno);
  if (!S_ISREG(info.st_mode)) {
    throw FileError("Cannot read file", path.string(), "not a regular file");
  }
  const auto tooLarge = [&] {
    return FileError("Cannot read file", path.string(), "larger than " + sizeText(maxBytes));
  };
  // The reported size is checked before anything is read.
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) throw tooLarge();
  RegularFile file{.modified = timeOf(info.st_mtim)};
  // The file may grow while it is read; the limit holds for what is read too.
  file.bytes = readAll(fd.get(), path, static_cast<std::size_t>(info.st_size), maxBytes);
  // A file that grew since fstat can make readAll stop past maxBytes, so the size is checked
  // again.
  if (file.bytes.size() > maxBytes) throw tooLarge();
  return file;
}

bool fileExists(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  // Any error, such as a missing path, no permission or a broken link, gives false.
  return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

void createFolders(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw FileError("Creation failed", folder.string(), error.value());
}

void createPrivateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), error);
  // Named after the folder asked for, whichever of its parents stood in the way.
  if (error) throw FileError("Creation failed", folder.string(), error.value());
  // mkdir's 0700 is reduced by umask, and an existing folder keeps its old mode; the chmod after
  // it sets exactly 0700 in both cases.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw FileError("Creation failed", folder.string(), errno);
  }
  // One made by an earlier version, or by hand, is narrowed too.
  if (::chmod(folder.c_str(), 0700) != 0) {
    throw FileError("Cannot set the mode", folder.string(), errno);
  }
}

std::string firstFreeName(const std::function<std::string(int number)>& candidate,
                          const std::function<bool(const std::string& name)>& isTaken) {
  // Numbers start at 1. When all of them are taken, candidate is called once more, so the error
  // can name the first name.
  for (int number = 1; number <= kMaxNameCandidates; ++number) {
    std::string name = candidate(number);
    if (!isTaken(name)) return name;
  }
  throw FileError("No free file name", candidate(1), EEXIST);
}

}  // namespace base
