#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "base/change_notifier.h"

// The takes of the recordings folder, newest first, filtered by a search over titles and
// transcripts.
namespace core {

// One take, as its project file describes it.
struct LibraryEntry {
  std::string sidecarPath;
  std::string mediaPath;  // the sidecar's folder, "/", the media file name it records
  std::string title;  // the AI title, else the sidecar's file name without its suffix
  std::int64_t durationMs = 0;  // of the media
  std::int64_t keptCount = 0;  // segments in the cut
  bool exported = false;  // the take's hand-off lists at least one file export
  // The title lower-cased, one space, then the transcript's cue texts lower-cased and
  // joined by single spaces.
  std::string searchText;
  std::chrono::system_clock::time_point modified;  // of the project file

  bool operator==(const LibraryEntry&) const = default;
};

// Entries are immutable and shared, so a list handed out stays valid across later scans.
using LibraryEntries = std::vector<std::shared_ptr<const LibraryEntry>>;

// Main thread only.
class LibraryStore : public base::ChangeNotifier {
 public:
  explicit LibraryStore(std::string folder);

  // Rebuilds the list from the project files directly in the folder (not in subfolders),
  // newest first, and notifies. The files are read off the main thread (projectFileLane),
  // with idle threads of the background pool helping; of two scans under way, the later
  // decides the list. A missing folder gives an empty list. A project file that is not a
  // regular file, is larger than 64 MiB, cannot be read or decoded, or whose media file is
  // gone is left out silently. A failure to list the folder itself (base::FileError)
  // reaches the caller with the list as it was.
  QCoro::Task<void> scan();
  // Stores the query as given (entries() trims and lower-cases it) and notifies.
  void search(std::string query);

  const std::string& folder() const { return folder_; }
  // A scan has read the folder since the store was made.
  bool scanned() const { return scanned_; }
  const LibraryEntries& all() const { return all_; }
  const std::string& query() const { return query_; }
  // With the query trimmed and lower-cased: every entry when that is empty, else those
  // whose search text contains it, in the order of all().
  LibraryEntries entries() const;

 private:
  std::string folder_;
  LibraryEntries all_;
  std::string query_;
  std::uint64_t scans_ = 0;  // scans begun
  bool scanned_ = false;
  // Expires with the store; a scan that finds it expired ends without effect.
  const std::shared_ptr<int> lifetime_ = std::make_shared<int>();
};

}  // namespace core
