#include "host/recorder/recorder_audio_mixer.h"

#include <algorithm>
#include <cstdlib>

namespace host {

AudioMixer::AudioMixer(int channels, int sources, std::int64_t resyncFrames,
                       std::int64_t maxLagFrames)
    : channels_(channels),
      resyncFrames_(resyncFrames),
      maxLagFrames_(maxLagFrames),
      pending_(static_cast<std::size_t>(channels)),
      sourceEnd_(static_cast<std::size_t>(sources)) {}

void AudioMixer::extendTo(std::int64_t end) {
  const auto wanted = static_cast<std::size_t>(std::max<std::int64_t>(end - position_, 0));
  for (auto& channel : pending_) {
    if (channel.size() < wanted) channel.resize(wanted, 0.0f);
  }
}

void AudioMixer::add(int source, std::int64_t start, const float* interleaved,
                     std::int64_t frames) {
  auto& end = sourceEnd_[static_cast<std::size_t>(source)];
  const std::int64_t placed = end && std::llabs(start - *end) <= resyncFrames_ ? *end : start;
  end = placed + frames;
  const std::int64_t skipped = std::clamp<std::int64_t>(position_ - placed, 0, frames);
  extendTo(placed + frames);
  for (std::int64_t frame = skipped; frame < frames; ++frame) {
    const auto at = static_cast<std::size_t>(placed + frame - position_);
    for (int c = 0; c < channels_; ++c) {
      pending_[static_cast<std::size_t>(c)][at] += interleaved[frame * channels_ + c];
    }
  }
}

std::int64_t AudioMixer::readyUpTo() const {
  std::optional<std::int64_t> furthest;
  std::int64_t slowest = INT64_MAX;
  for (const auto& end : sourceEnd_) {
    const std::int64_t reached = end.value_or(position_);
    if (end) furthest = std::max(furthest.value_or(reached), reached);
    slowest = std::min(slowest, reached);
  }
  if (!furthest) return position_;
  return std::max({slowest, *furthest - maxLagFrames_, position_});
}

std::vector<std::vector<float>> AudioMixer::take(std::int64_t end) {
  const std::int64_t count = std::max<std::int64_t>(end - position_, 0);
  extendTo(position_ + count);
  std::vector<std::vector<float>> planes(static_cast<std::size_t>(channels_));
  for (int c = 0; c < channels_; ++c) {
    auto& channel = pending_[static_cast<std::size_t>(c)];
    const auto last = channel.begin() + count;
    planes[static_cast<std::size_t>(c)].reserve(static_cast<std::size_t>(count));
    std::transform(channel.begin(), last, std::back_inserter(planes[static_cast<std::size_t>(c)]),
                   [](float sample) { return std::clamp(sample, -1.0f, 1.0f); });
    channel.erase(channel.begin(), last);
  }
  position_ += count;
  return planes;
}

void AudioMixer::skipTo(std::int64_t end) {
  if (end <= position_) return;
  const auto count = static_cast<std::size_t>(end - position_);
  for (auto& channel : pending_) {
    channel.erase(channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(std::min(count, channel.size())));
  }
  position_ = end;
}

}  // namespace host
