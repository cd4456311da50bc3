// The store's look and the four ways a cut leaves the editor: a file beside the take, a
// share folder with a player page, a temporary preview and a Drive upload, with the
// hand-off records they leave in the project file.
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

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
  std::string candidate = stem + ".mp4";
  for (int number = 2; isTaken(candidate); ++number) {
    candidate = stem + " " + std::to_string(number) + ".mp4";
  }
  return candidate;
}

std::string shareFolderPath(const std::string& sidecarPath) {
  return SidecarEditor::folderOf(sidecarPath) + "/" + SidecarEditor::baseNameOf(sidecarPath) +
         " — share";
}

// Removes a temporary render when its scope ends, however it ends.
class RemovedAtEnd {
 public:
  explicit RemovedAtEnd(std::string path) : path_(std::move(path)) {}
  ~RemovedAtEnd() {
    std::error_code ignored;
    // A render that cannot be removed is left to the next clean-up of the folder.
    std::filesystem::remove(path_, ignored);
  }
  RemovedAtEnd(const RemovedAtEnd&) = delete;
  RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

 private:
  std::string path_;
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

void StoryboardStore::recordHandoff(const char* listKey, base::Json entry) {
  base::Json& extra = sidecar_->extra;
  base::Json handoff = extra.contains(kHandoffKey) && extra[kHandoffKey].is_object()
                           ? extra[kHandoffKey]
                           : base::Json{{kExportsKey, base::Json::array()}};
  // A hand-off object without the list gets one: refusing here would lose the record of a
  // file that the host has already written.
  base::Json& list = handoff[listKey];
  if (list.is_null()) list = base::Json::array();
  if (!list.is_array()) {
    throw base::TypeError(base::json_fields::castFailureText(list, "List<dynamic>"));
  }
  list.push_back(std::move(entry));
  extra[kHandoffKey] = std::move(handoff);
  save();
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
    const CutPathReservation cut(freeCutPath(sidecarPath_));
    std::string written = co_await renderCut(cut.path());
    recordHandoff(kExportsKey, {{"kind", "file"}, {"path", written}, {"renderedAt", nowStamp()}});
    co_return written;
  };
  co_return co_await inHandoffFrame(std::move(steps));
}

QCoro::Task<std::optional<std::string>> StoryboardStore::exportShareFolder() {
  auto self = shared_from_this();
  auto steps = [this]() -> QCoro::Task<std::string> {
    const std::string folder = shareFolderPath(sidecarPath_);
    base::createFolders(folder);
    co_await renderCut(folder + "/video.mp4");
    base::writeFileAtomically(folder + "/index.html",
                              PlayerPage::generate(sidecar(), storyboard()));
    recordHandoff(kExportsKey,
                  {{"kind", "own-cloud"}, {"path", folder}, {"renderedAt", nowStamp()}});
    co_return folder;
  };
  co_return co_await inHandoffFrame(std::move(steps));
}

QCoro::Task<std::optional<std::string>> StoryboardStore::previewCut() {
  auto self = shared_from_this();
  auto steps = [this]() -> QCoro::Task<std::string> {
    temp_renders::removeRenders(temp_renders::kPreviewPrefix);
    co_return co_await renderCut(
        temp_renders::renderPath(temp_renders::kPreviewPrefix, clock_->now()));
  };
  co_return co_await inHandoffFrame(std::move(steps));
}

QCoro::Task<std::optional<std::string>> StoryboardStore::publishToDrive(DrivePublish publish) {
  auto self = shared_from_this();
  auto steps = [this, publish = std::move(publish)]() -> QCoro::Task<std::string> {
    const std::string upload = temp_renders::renderPath(temp_renders::kDrivePrefix, clock_->now());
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
