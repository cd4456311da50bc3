// The store's look and the four ways a cut leaves the editor: a file beside the take, a
// share folder with a player page, a temporary preview and a Drive upload, with the
// hand-off records they leave in the project file.
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "base/json_fields.h"
#include "core/editor/storyboard_store.h"
#include "core/editor/temp_renders.h"
#include "core/model/player_page.h"
#include "core/model/sidecar_editor.h"

namespace core {

namespace {

constexpr const char* kLookKey = "look";
constexpr const char* kHandoffKey = "handoff";
constexpr const char* kExportsKey = "exports";
constexpr const char* kPublishesKey = "publishes";

// Cut files that an export is writing right now. The host makes a cut file only when its
// render ends, so without this two exports started together would pick the same name.
// Shared by every store of the program (the editor and the control server may export the
// same take at once).
std::set<std::string>& cutPathsInUse() {
  static std::set<std::string> paths;
  return paths;
}

// Holds a cut path for one export.
class CutPathReservation {
 public:
  explicit CutPathReservation(std::string path) : path_(std::move(path)) {
    cutPathsInUse().insert(path_);
  }
  ~CutPathReservation() { cutPathsInUse().erase(path_); }
  CutPathReservation(const CutPathReservation&) = delete;
  CutPathReservation& operator=(const CutPathReservation&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Anything at the path counts, a folder too: the render could not replace it.
bool isTaken(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 || cutPathsInUse().contains(path);
}

// "<folder>/<base> — cut.mp4", else "<folder>/<base> — cut N.mp4" with the first free N
// from 2.
std::string freeCutPath(const std::string& sidecarPath) {
  const std::string stem =
      SidecarEditor::folderOf(sidecarPath) + "/" + SidecarEditor::baseNameOf(sidecarPath) +
      " — cut";
  return base::firstFreeName(
      [&](int number) {
        return number == 1 ? stem + ".mp4" : stem + " " + std::to_string(number) + ".mp4";
      },
      isTaken);
}

std::string shareFolderPath(const std::string& sidecarPath) {
  return SidecarEditor::folderOf(sidecarPath) + "/" + SidecarEditor::baseNameOf(sidecarPath) +
         " — share";
}

// Removes the paths it is given when its scope ends, however it ends, unless they are
// kept: the newest first, a folder only while it is empty.
class RemovedAtEnd {
 public:
  RemovedAtEnd() = default;
  explicit RemovedAtEnd(std::string path) { add(std::move(path)); }
  ~RemovedAtEnd() {
    for (auto path = paths_.rbegin(); path != paths_.rend(); ++path) {
      std::error_code ignored;
      // What cannot be removed is left; a temporary render goes at the next clean-up.
      std::filesystem::remove(*path, ignored);
    }
  }
  RemovedAtEnd(const RemovedAtEnd&) = delete;
  RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

  void add(std::string path) { paths_.push_back(std::move(path)); }
  void keep() { paths_.clear(); }

 private:
  std::vector<std::string> paths_;
};

}  // namespace

LookSettings StoryboardStore::look() const {
  const base::Json& extra = sidecar().extra;
  auto stored = extra.find(kLookKey);
  return stored == extra.end() ? LookSettings{} : LookSettings::fromJson(*stored);
}

void StoryboardStore::setLook(const LookSettings& look) {
  sidecar();  // throws when not loaded
  sidecar_->extra[kLookKey] = look.toJson();
  try {
    save();
  } catch (...) {
    // The screen learns of it through `error`, as for a failed undo.
    error_ = UserMessage::fromCurrentFailure();
    notifyListeners();
    throw;
  }
  notifyListeners();
}

std::string StoryboardStore::nowStamp() const { return base::isoUtcStamp(clock_->now()); }

base::Json StoryboardStore::handoffWith(const char* listKey, base::Json entry) const {
  const base::Json& extra = sidecar().extra;
  const auto stored = extra.find(kHandoffKey);
  base::Json handoff = stored != extra.end() && stored->is_object()
                           ? *stored
                           : base::Json{{kExportsKey, base::Json::array()}};
  // A hand-off object without the list gets one.
  base::Json& list = handoff[listKey];
  if (list.is_null()) list = base::Json::array();
  if (!list.is_array()) {
    throw base::TypeError(base::json_fields::castFailureText(list, "List<dynamic>"));
  }
  list.push_back(std::move(entry));
  return handoff;
}

void StoryboardStore::recordHandoff(const char* listKey, base::Json entry) {
  base::Json handoff = handoffWith(listKey, std::move(entry));
  base::Json& extra = sidecar_->extra;
  const base::Json before = extra.contains(kHandoffKey) ? extra[kHandoffKey] : base::Json();
  extra[kHandoffKey] = std::move(handoff);
  try {
    save();
  } catch (...) {
    if (before.is_null()) {
      extra.erase(kHandoffKey);
    } else {
      extra[kHandoffKey] = before;
    }
    throw;
  }
}

QCoro::Task<std::optional<std::string>> StoryboardStore::inHandoffFrame(
    std::function<QCoro::Task<std::string>()> steps) {
  auto self = shared_from_this();
  exporting_ = true;
  error_.reset();
  notifyListeners();
  std::optional<std::string> result;
  try {
    result = co_await steps();
  } catch (...) {
    error_ = UserMessage::fromCurrentFailure();
  }
  exporting_ = false;
  notifyListeners();
  co_return result;
}

QCoro::Task<std::string> StoryboardStore::renderCut(std::string outPath) {
  auto self = shared_from_this();
  std::optional<engine::ValueMap> lookMap = look().burnIn();
  co_return co_await capture_->exportCut(mediaPath(), renderPlan(), std::move(outPath),
                                        std::move(lookMap), renderSources());
}

QCoro::Task<std::optional<std::string>> StoryboardStore::exportFile() {
  auto self = shared_from_this();
  auto steps = [this]() -> QCoro::Task<std::string> {
    handoffWith(kExportsKey, nullptr);  // the record must have a place before any render
    const CutPathReservation cut(freeCutPath(sidecarPath_));
    RemovedAtEnd newFile(cut.path());
    std::string written = co_await renderCut(cut.path());
    recordHandoff(kExportsKey, {{"kind", "file"}, {"path", written}, {"renderedAt", nowStamp()}});
    newFile.keep();
    co_return written;
  };
  co_return co_await inHandoffFrame(std::move(steps));
}

QCoro::Task<std::optional<std::string>> StoryboardStore::exportShareFolder() {
  auto self = shared_from_this();
  auto steps = [this]() -> QCoro::Task<std::string> {
    handoffWith(kExportsKey, nullptr);  // the record must have a place before any render
    const std::string folder = shareFolderPath(sidecarPath_);
    // A folder of an earlier export keeps what this one replaced in it; a new one goes
    // again with its contents when this export fails.
    RemovedAtEnd newFolder;
    std::error_code error;
    const bool existed = std::filesystem::exists(folder, error);
    base::createFolders(folder);
    if (!existed) {
      newFolder.add(folder);
      newFolder.add(folder + "/video.mp4");
      newFolder.add(folder + "/index.html");
    }
    co_await renderCut(folder + "/video.mp4");
    base::writeFileAtomically(folder + "/index.html",
                              PlayerPage::generate(sidecar(), storyboard()));
    recordHandoff(kExportsKey,
                  {{"kind", "own-cloud"}, {"path", folder}, {"renderedAt", nowStamp()}});
    newFolder.keep();
    co_return folder;
  };
  co_return co_await inHandoffFrame(std::move(steps));
}

QCoro::Task<std::optional<std::string>> StoryboardStore::previewCut() {
  auto self = shared_from_this();
  auto steps = [this]() -> QCoro::Task<std::string> {
    // Held while the host renders, so that a preview asked for meanwhile, here or in
    // another instance, does not remove this one's file from under it.
    const auto preview = temp_renders::RenderReservation::reserve(temp_renders::kPreviewPrefix,
                                                                  clock_->now());
    temp_renders::removeRenders(temp_renders::kPreviewPrefix);
    co_return co_await renderCut(preview.path());
  };
  co_return co_await inHandoffFrame(std::move(steps));
}

QCoro::Task<std::optional<std::string>> StoryboardStore::publishToDrive(DrivePublish publish,
                                                                        DriveReadiness readiness) {
  auto self = shared_from_this();
  // A render can take minutes; an upload that cannot sign in says so before it.
  if (std::optional<UserMessage> missing = readiness ? readiness() : std::nullopt) {
    error_ = std::move(missing);
    notifyListeners();
    co_return std::nullopt;
  }
  auto steps = [this, publish = std::move(publish)]() -> QCoro::Task<std::string> {
    handoffWith(kPublishesKey, nullptr);  // the record must have a place before any upload
    const auto reservation =
        temp_renders::RenderReservation::reserve(temp_renders::kDrivePrefix, clock_->now());
    const std::string& upload = reservation.path();
    const RemovedAtEnd removal(upload);
    co_await renderCut(upload);
    const std::string name =
        sidecar().aiTitle.value_or(SidecarEditor::baseNameOf(sidecarPath_)) + ".mp4";
    const PublishedFile published = co_await publish(upload, name);
    recordHandoff(kPublishesKey, {{"kind", "gdrive"},
                                  {"url", published.link},
                                  {"publishedAt", nowStamp()}});
    co_return published.link;
  };
  co_return co_await inHandoffFrame(std::move(steps));
}

}  // namespace core
