#include "core/recorder/recorder_store.h"

#include <algorithm>

namespace core {

QCoro::Task<void> RecorderStore::refreshSources() {
  auto self = shared_from_this();
  sources_ = co_await capture_->listSources();
  thumbs_.clear();
  ++sourcesGeneration_;
  const bool stillListed =
      selectedSource_ &&
      std::any_of(sources_.begin(), sources_.end(), [this](const CaptureSource& source) {
        return source.kind == selectedSource_->kind && source.id == selectedSource_->id;
      });
  if (!stillListed) {
    selectedSource_ = sources_.empty() ? std::nullopt : std::optional(sources_.front());
  }
  syncSystemAudioStandby();
  notifyListeners();
}

void RecorderStore::select(CaptureSource source) {
  selectedSource_ = std::move(source);
  syncSystemAudioStandby();
  notifyListeners();
}

QCoro::Task<void> RecorderStore::pickRegion() {
  auto self = shared_from_this();
  std::optional<CaptureSource> region = co_await capture_->selectRegion();
  if (!region) co_return;
  selectedSource_ = std::move(region);
  syncSystemAudioStandby();
  notifyListeners();
}

QCoro::Task<std::optional<engine::ByteBuffer>> RecorderStore::sourceThumb(CaptureSource source) {
  const std::string key = source.kind + ":" + std::to_string(source.id);
  if (const auto cached = thumbs_.find(key); cached != thumbs_.end()) {
    // The task's return moves from what it is given; hand it a copy, not the cache entry.
    std::optional<engine::ByteBuffer> copy = cached->second;
    co_return copy;
  }
  auto self = shared_from_this();
  const std::uint64_t generation = sourcesGeneration_;
  try {
    engine::ByteBuffer image = co_await capture_->sourceThumbnail(std::move(source));
    // A refresh while the image was on its way emptied the cache for a new listing.
    if (generation == sourcesGeneration_) thumbs_[key] = image;
    co_return image;
  } catch (...) {
    co_return std::nullopt;  // a missing thumbnail is shown as none, and asked for again
  }
}

}  // namespace core
