#include "host/recorder/recorder_audio_mixer.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace host {

AudioMixer::AudioMixer(int channels, int sources, std::int64_t resyncFrames,
                       std::int64_t maxLagFrames, std::int64_t clockWindowFrames)
    : channels_(channels),
      resyncFrames_(resyncFrames),
      maxLagFrames_(maxLagFrames),
      clockWindowFrames_(clockWindowFrames),
      pending_(static_cast<std::size_t>(channels)),
      sources_(static_cast<std::size_t>(sources)) {}

// A block ends no later than it is handed over, and mostly just before: the smallest gap
// between the two over the window is the source's offset. The sound server's own
// timestamps are not used: at the start of a stream they can be off by hundreds of
// milliseconds, and a slow reader only makes hand-overs later, never earlier.
std::int64_t AudioMixer::clockedStart(Source& source, std::int64_t arrivedAt,
                                      std::int64_t frames) const {
  const std::int64_t offset = arrivedAt - (source.delivered + frames);
  auto& offsets = source.offsets;
  while (!offsets.empty() && offsets.back().second >= offset) offsets.pop_back();
  offsets.emplace_back(arrivedAt, offset);
  while (offsets.front().first < arrivedAt - clockWindowFrames_) offsets.pop_front();
  return offsets.front().second + source.delivered;
}

void AudioMixer::extendTo(std::int64_t end) {
  const auto wanted = static_cast<std::size_t>(std::max<std::int64_t>(end - position_, 0));
  for (auto& channel : pending_) {
    if (channel.size() < wanted) channel.resize(wanted, 0.0f);
  }
}

void AudioMixer::add(int sourceIndex, std::int64_t arrivedAt, const float* interleaved,
                     std::int64_t frames) {
  Source& source = sources_[static_cast<std::size_t>(sourceIndex)];
  const std::int64_t clocked = clockedStart(source, arrivedAt, frames);
  source.delivered += frames;
  std::int64_t placed = clocked;
  std::int64_t cut = 0;  // leading frames of the block left out
  if (source.heard && std::llabs(clocked - source.end) <= resyncFrames_) {
    placed = source.end;
  } else if (source.heard && clocked < source.end) {
    // More came than the time allows (a device that delivers ahead): the surplus goes.
    placed = source.end;
    cut = std::min(frames, source.end - clocked);
  }
  // Else the first block, or samples were lost: the block goes where its clock puts it and
  // the stretch in between stays silent.
  source.heard = true;
  source.end = placed + frames - cut;
  extendTo(source.end);
  for (std::int64_t at = std::max(placed, position_); at < source.end; ++at) {
    const float* frame = interleaved + (cut + at - placed) * channels_;
    const auto index = static_cast<std::size_t>(at - position_);
    for (int c = 0; c < channels_; ++c) pending_[static_cast<std::size_t>(c)][index] += frame[c];
  }
}

bool AudioMixer::heardFromAll() const {
  return std::all_of(sources_.begin(), sources_.end(), [](const Source& s) { return s.heard; });
}

std::int64_t AudioMixer::readyUpTo() const {
  std::optional<std::int64_t> furthest;
  std::int64_t slowest = INT64_MAX;
  for (const Source& source : sources_) {
    const std::int64_t reached = source.heard ? source.end : position_;
    if (source.heard) furthest = std::max(furthest.value_or(reached), reached);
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
