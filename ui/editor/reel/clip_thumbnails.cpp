/*
 * Caches one entry per segment id, holding the source it was asked for, a generation number and
 * the latest decoded picture. refresh() drops entries of segments no longer kept and asks again
 * whenever a shown segment's media path or start differs from its entry. request() stamps the
 * entry with a fresh generation, and an asynchronous answer is applied only if its entry still
 * carries that generation.
 */
#include "ui/editor/reel/clip_thumbnails.h"

#include <unordered_set>
#include <utility>

#include <QWidget>

#include "core/editor/storyboard_store.h"
#include "ui/kit/async_action.h"

namespace ui::editor::detail {

ClipThumbnails::ClipThumbnails(QWidget& strip, core::StoryboardStore& store)
    : strip_(strip), store_(store) {}

// A null picture counts as none, so a failed decode gets the blank fill.
const QPixmap* ClipThumbnails::picture(const std::string& segmentId) const {
  const auto found = entries_.find(segmentId);
  return found == entries_.end() || found->second.picture.isNull() ? nullptr : &found->second.picture;
}

void ClipThumbnails::refresh(const std::vector<const core::Segment*>& shown,
                             const std::vector<std::string>& keptIds) {
  const std::unordered_set<std::string> kept(keptIds.begin(), keptIds.end());
  // Pruning uses keptIds, not `shown`, so kept segments that are off screen keep their pictures.
  std::erase_if(entries_, [&](const auto& entry) { return !kept.contains(entry.first); });
  for (const core::Segment* segment : shown) {
    Source source{store_.mediaPathFor(*segment), segment->sourceInMs};
    const auto found = entries_.find(segment->id);
    if (found == entries_.end() || found->second.source != source) request(*segment, std::move(source));
  }
}

void ClipThumbnails::request(const core::Segment& segment, Source source) {
  // A single counter across all segments, so every request has its own generation; the entry's old
  // picture stays until the answer lands.
  const std::uint64_t generation = ++nextGeneration_;
  Entry& entry = entries_[segment.id];
  entry.source = std::move(source);
  entry.generation = generation;
  // Runs only while the strip, and with it this object, exists.
  auto apply = [this, id = segment.id, generation](std::optional<engine::ByteBuffer> png) {
    const auto found = entries_.find(id);
    // Answers for an erased entry, or for one that has had a newer request since, are dropped.
    if (found == entries_.end() || found->second.generation != generation) return;
    QPixmap picture;
    // Without bytes, or when decoding fails, the picture becomes null and replaces the previous
    // one.
    if (png) picture.loadFromData(png->data(), static_cast<uint>(png->size()), "PNG");
    found->second.picture = std::move(picture);
    strip_.update();
  };
  runAction(&strip_, store_.segmentThumb(segment), std::move(apply), "clip thumbnail");
}

}  // namespace ui::editor::detail
