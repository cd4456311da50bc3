#include "core/library/library_store.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "base/json_fields.h"
#include "base/strings.h"
#include "core/model/sidecar_editor.h"
#include "core/project_file_lane.h"

namespace core {

namespace {

namespace fs = std::filesystem;

// Below this many files a helper would cost more than it saves.
constexpr std::size_t kFilesPerJob = 16;

// Whether the hand-off record lists a file export. Throws base::TypeError when "handoff"
// is no object or its "exports" no list.
bool hasExports(const Sidecar& sidecar) {
  const base::Json* handoff = base::json_fields::optionalObject(sidecar.extra, "handoff");
  if (handoff == nullptr) return false;
  const base::Json* exports = base::json_fields::optionalArray(*handoff, "exports");
  return exports != nullptr && !exports->empty();
}

std::string searchTextOf(const std::string& title, const Sidecar& sidecar) {
  std::string transcript;
  for (const TranscriptCue& cue : sidecar.cues) {
    if (&cue != &sidecar.cues.front()) transcript += ' ';
    transcript += cue.text;
  }
  return base::toLowerCase(title) + " " + base::toLowerCase(transcript);
}

// The title of a take without one of its own: the file name with the first occurrence of
// the suffix taken out. SidecarEditor::baseNameOf, which names a take's exports, cuts the
// trailing suffix instead; the two differ only for a name that holds the suffix twice
// ("a.quorvane.json b.quorvane.json" is listed as "a b.quorvane.json").
std::string untitledNameOf(const std::string& sidecarPath) {
  std::string name = fs::path(sidecarPath).filename().string();
  if (const std::size_t at = name.find(kSidecarSuffix); at != std::string::npos) {
    name.erase(at, kSidecarSuffix.size());
  }
  return name;
}

// The entry of one project file, or nothing when it is to be left out.
std::shared_ptr<const LibraryEntry> readEntry(const std::string& sidecarPath) {
  try {
    const base::RegularFile file = base::readRegularFile(sidecarPath, kMaxSidecarBytes);
    // The decoder is strict: bytes that are not UTF-8 fail it like bad JSON.
    const Sidecar sidecar = Sidecar::decode(file.bytes);
    std::string mediaPath = SidecarEditor::mediaPathOf(sidecarPath, sidecar);
    if (!base::fileExists(mediaPath)) return nullptr;
    auto entry = std::make_shared<LibraryEntry>();
    entry->sidecarPath = sidecarPath;
    entry->mediaPath = std::move(mediaPath);
    entry->title = sidecar.aiTitle ? *sidecar.aiTitle : untitledNameOf(sidecarPath);
    entry->durationMs = sidecar.durationMs;
    entry->keptCount = static_cast<std::int64_t>(sidecar.order.size());
    entry->exported = hasExports(sidecar);
    entry->searchText = searchTextOf(entry->title, sidecar);
    entry->modified = file.modified;
    return entry;
  } catch (const std::exception&) {
    return nullptr;  // a bad or foreign project file is simply not one of the library's takes
  }
}

// The project files directly in `folder`, in listing order.
std::vector<std::string> listSidecars(const std::string& folder) {
  std::vector<std::string> paths;
  std::error_code error;
  fs::directory_iterator listing(folder, error);
  for (; !error && listing != fs::directory_iterator(); listing.increment(error)) {
    const std::string path = listing->path().string();
    std::error_code statusError;
    if (path.ends_with(kSidecarSuffix) && listing->is_regular_file(statusError)) {
      paths.push_back(path);
    }
  }
  if (error) throw base::FileError("Directory listing failed", folder, error.value());
  return paths;
}

// Reads every file into its own slot, with the help of the project files' lane when there
// are many; returns when all are read, so the result is the same as reading them one after
// the other. readEntry touches nothing but its file and its slot.
std::vector<std::shared_ptr<const LibraryEntry>> readEntries(
    const std::vector<std::string>& paths) {
  std::vector<std::shared_ptr<const LibraryEntry>> entries(paths.size());
  projectFileLane().forEachIndex(paths.size(), kFilesPerJob,
                                 [&paths, &entries](std::size_t index) {
                                   entries[index] = readEntry(paths[index]);
                                 });
  return entries;
}

// The takes of `folder`, newest first; none when there is no such folder.
LibraryEntries readLibrary(const std::string& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return {};
  LibraryEntries entries;
  for (auto& entry : readEntries(listSidecars(folder))) {
    if (entry) entries.push_back(std::move(entry));
  }
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a->modified > b->modified;
  });
  return entries;
}

}  // namespace

LibraryStore::LibraryStore(std::string folder) : folder_(std::move(folder)) {}

QCoro::Task<void> LibraryStore::scan() {
  const std::weak_ptr<int> lifetime = lifetime_;
  const std::uint64_t scan = ++scans_;
  std::function<LibraryEntries()> job = [folder = folder_] { return readLibrary(folder); };
  LibraryEntries entries = co_await projectFileLane().onBackground(std::move(job));
  // A store that went meanwhile, or a later scan, decides the list.
  if (lifetime.expired() || scan != scans_) co_return;
  scanned_ = true;
  all_ = std::move(entries);
  notifyListeners();
}

void LibraryStore::search(std::string query) {
  query_ = std::move(query);
  notifyListeners();
}

LibraryEntries LibraryStore::entries() const {
  const std::string needle = base::toLowerCase(base::trim(query_));
  if (needle.empty()) return all_;
  LibraryEntries matching;
  std::copy_if(all_.begin(), all_.end(), std::back_inserter(matching),
               [&](const auto& entry) { return base::contains(entry->searchText, needle); });
  return matching;
}

}  // namespace core
