#include "core/editor/temp_renders.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <set>
#include <system_error>

#include "base/errors.h"
#include "base/log.h"

namespace core::temp_renders {

namespace {

namespace fs = std::filesystem;

// Whether `path` is a folder that this user owns and nobody else may enter.
bool isPrivateFolder(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

fs::path makeFolderForThisProcess(const fs::path& temp) {
  static std::optional<fs::path> made;
  if (made && made->parent_path() == temp && isPrivateFolder(*made)) return *made;
  std::string pattern = (temp / "brevanta-XXXXXX").string();
  // mkdtemp creates the folder with mode 0700 and a name nobody else can have taken.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw base::FileError("Cannot create directory", pattern, errno);
  }
  made = fs::path(pattern);
  return *made;
}

constexpr std::string_view kLockSuffix = ".lock";
constexpr std::string_view kPartSuffix = ".part";

std::string lockPathOf(const std::string& render) { return render + std::string(kLockSuffix); }

// The host writes a render into "." + its name + ".part" beside it and renames it when done.
fs::path temporaryPathOf(const fs::path& render) {
  return render.parent_path() / ("." + render.filename().string() + std::string(kPartSuffix));
}

// The render that a file of the folder belongs to: the render itself, the host's temporary
// file of it, or its lock file.
std::string renderNameOf(std::string name) {
  if (name.ends_with(kLockSuffix)) {
    name.resize(name.size() - kLockSuffix.size());
  } else if (name.starts_with('.') && name.ends_with(kPartSuffix)) {
    name = name.substr(1, name.size() - 1 - kPartSuffix.size());
  }
  return name;
}

// Whether `fd` is still the file at `path`: a clean-up may remove a lock file between its
// opening and its locking, and a lock on a removed file guards nothing.
bool isFileAt(int fd, const std::string& path) {
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Removes the render and its temporary and lock files, unless a reservation holds it.
void removeUnlessHeld(const fs::path& render) {
  const std::string lockPath = lockPathOf(render.string());
  const base::FileDescriptor lock(::open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
  if (lock.get() >= 0 && ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) return;
  std::error_code ignored;
  // A render that cannot go (still open elsewhere, say) is left for the next round.
  fs::remove(render, ignored);
  fs::remove(temporaryPathOf(render), ignored);
  // Removed while this lock is held, so that a reservation racing for the name sees it gone.
  fs::remove(lockPath, ignored);
}

}  // namespace

fs::path folder() {
  std::error_code error;
  const fs::path temp = fs::temp_directory_path(error);
  if (error) throw base::FileError("Cannot find the temporary folder", "", error.message());
  const fs::path shared = temp / ("brevanta-" + std::to_string(::geteuid()));
  if (::mkdir(shared.c_str(), 0700) != 0 && errno != EEXIST) {
    throw base::FileError("Cannot create directory", shared.string(), errno);
  }
  // Someone else may have made the folder first, to read or replace our renders.
  if (isPrivateFolder(shared)) return shared;
  return makeFolderForThisProcess(temp);
}

RenderReservation RenderReservation::reserve(std::string_view prefix,
                                             std::chrono::system_clock::time_point now) {
  const fs::path where = folder();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  for (;;) {
    std::string path = (where / (std::string(prefix) + std::to_string(ms) + ".mp4")).string();
    const std::string lockPath = lockPathOf(path);
    base::FileDescriptor lock(
        ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.get() < 0) throw base::FileError("Cannot create file", lockPath, errno);
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) throw base::FileError("Cannot lock file", lockPath, errno);
      ++ms;  // a render of this name is being written
      continue;
    }
    if (isFileAt(lock.get(), lockPath)) return RenderReservation(std::move(path), std::move(lock));
  }
}

RenderReservation::~RenderReservation() {
  if (lock_.get() < 0) return;
  const std::string lockPath = lockPathOf(path_);
  // Removed while still held, so that nobody locks a file that is going.
  if (isFileAt(lock_.get(), lockPath)) ::unlink(lockPath.c_str());
}

void removeRenders(std::string_view prefix) {
  try {
    std::error_code error;
    std::set<std::string> renders;
    for (const auto& entry : fs::directory_iterator(folder(), error)) {
      std::error_code ignored;
      const std::string name = entry.path().filename().string();
      if (name.find(prefix) == std::string::npos || entry.is_directory(ignored)) continue;
      renders.insert(renderNameOf(name));
    }
    const fs::path where = folder();
    for (const std::string& render : renders) removeUnlessHeld(where / render);
  } catch (...) {
    base::debugLog("temporary renders not cleaned: " + base::describeCurrentFailure());
  }
}

}  // namespace core::temp_renders
