#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

// The transcriptions under way that the host's reports of how far it has come are for, by
// the path of their take. Main thread only.
namespace core {

// Told how far a transcription has come, in whole percent (0 to 100).
using TranscriptionProgress = std::function<void(int percent)>;

class TranscriptionWatchers {
  struct Watched {
    std::string path;
    TranscriptionProgress onProgress;
  };
  using Table = std::map<std::uint64_t, Watched>;

 public:
  // Hands the reports for one take to its callback until it ends; ending after the
  // watchers have gone does nothing.
  class Watch {
   public:
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    ~Watch();

   private:
    friend class TranscriptionWatchers;
    Watch(std::weak_ptr<Table> table, std::uint64_t id) : table_(std::move(table)), id_(id) {}

    std::weak_ptr<Table> table_;
    std::uint64_t id_;
  };

  // Reports for `path` reach `onProgress` (when it is not empty) while the watch lasts.
  [[nodiscard]] Watch watch(std::string path, TranscriptionProgress onProgress);
  // Tells every watch of `path`; a report for a take nobody watches is dropped.
  void report(const std::string& path, int percent) const;

 private:
  std::shared_ptr<Table> table_ = std::make_shared<Table>();
  std::uint64_t nextId_ = 0;
};

}  // namespace core
