#include "core/editor/temp_renders.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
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

std::string renderPath(std::string_view prefix, std::chrono::system_clock::time_point now) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return (folder() / (std::string(prefix) + std::to_string(ms) + ".mp4")).string();
}

void removeRenders(std::string_view prefix) {
  try {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder(), error)) {
      std::error_code ignored;
      if (entry.path().filename().string().find(prefix) == std::string::npos ||
          entry.is_directory(ignored)) {
        continue;
      }
      // A render that cannot go (still open elsewhere, say) is left for the next round.
      fs::remove(entry.path(), ignored);
    }
  } catch (...) {
    base::debugLog("temporary renders not cleaned: " + base::describeCurrentFailure());
  }
}

}  // namespace core::temp_renders
