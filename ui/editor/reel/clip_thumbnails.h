#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <QPixmap>

class QWidget;

namespace core {
class StoryboardStore;
struct Segment;
}

namespace ui::editor::detail {

// The clips' pictures as the strip shows them, decoded from the frames that the store
// gives (and caches) for each segment's first frame. A picture is asked for once per
// segment and start; the one shown stays until its replacement arrives, and an answer is
// taken only while it is the latest for its segment and the strip still exists. A segment
// without a picture (none yet, or the host had none) gets the blank fill. Main thread only.
class ClipThumbnails {
 public:
  // `strip` repaints when a picture arrives and must outlive this object.
  ClipThumbnails(QWidget& strip, core::StoryboardStore& store);

  // Asks for the pictures of `shown` that changed since they were last asked for, and
  // forgets those of segments that are no longer kept (`keptIds`).
  void refresh(const std::vector<const core::Segment*>& shown,
               const std::vector<std::string>& keptIds);
  // The picture of a segment, or nullptr.
  const QPixmap* picture(const std::string& segmentId) const;

 private:
  // What a picture depends on: the media it is taken from and where.
  struct Source {
    std::string mediaPath;
    std::int64_t sourceMs = 0;
    bool operator==(const Source&) const = default;
  };
  struct Entry {
    Source source;
    std::uint64_t generation = 0;
    QPixmap picture;
  };

  void request(const core::Segment& segment, Source source);

  QWidget& strip_;
  core::StoryboardStore& store_;
  std::unordered_map<std::string, Entry> entries_;
  std::uint64_t nextGeneration_ = 0;
};

}  // namespace ui::editor::detail
