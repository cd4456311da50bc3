/*
 * Keeps a shared table of transcription watches keyed by increasing ids. Each watch handle erases
 * its entry when destroyed, and report tells every watcher of a path.
 */
#include "core/channels/transcription_watchers.h"

#include <utility>
#include <vector>

namespace core {

TranscriptionWatchers::Watch::~Watch() {
  // The weak reference makes this do nothing once the table is gone.
  if (const auto table = table_.lock()) table->erase(id_);
}

TranscriptionWatchers::Watch TranscriptionWatchers::watch(std::string path,
                                                          TranscriptionProgress onProgress) {
  const std::uint64_t id = nextId_++;
  table_->emplace(id, Watched{std::move(path), std::move(onProgress)});
  return Watch(table_, id);
}

void TranscriptionWatchers::report(const std::string& path, int percent) const {
  // Gathered first: a callback may end its own watch or another.
  std::vector<TranscriptionProgress> told;
  for (const auto& [id, watched] : *table_) {
    if (watched.path == path && watched.onProgress) told.push_back(watched.onProgress);
  }
  for (const TranscriptionProgress& onProgress : told) onProgress(percent);
}

}  // namespace core
