#include "host/recorder/recorder_audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace host {

AudioMixer::AudioMixer(int channels, int sampleRate, int sources, const MixerTiming& timing)
    : channels_(channels), timing_(timing), pending_(static_cast<std::size_t>(channels)) {
  sources_.reserve(static_cast<std::size_t>(sources));
  for (int i = 0; i < sources; ++i) sources_.emplace_back(channels, sampleRate);
}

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
  while (offsets.front().first < arrivedAt - timing_.clockWindowFrames) offsets.pop_front();
  return offsets.front().second + source.delivered;
}

// Taken back a little at a time, the drift never shows as a jump: the pitch moves by at
// most the ratio's limit, far below what anyone hears.
void AudioMixer::absorb(Source& source, std::int64_t drift) const {
  const auto limit = static_cast<std::int64_t>(
      std::floor(timing_.maxDriftRatio * double(timing_.driftHorizonFrames)));
  source.resampler.adjust(static_cast<int>(std::clamp(drift, -limit, limit)),
                          static_cast<int>(timing_.driftHorizonFrames));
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
  // A new stream counts its samples from zero, on a clock of its own.
  const bool restarted = std::exchange(source.restarted, false);
  if (restarted) {
    source.offsets.clear();
    source.delivered = 0;
  }
  const std::int64_t clocked = clockedStart(source, arrivedAt, frames);
  source.delivered += frames;
  // The resampler's output is one stream: the previous block's last frames, still in the
  // resampler, come out first, and then this block's.
  const std::int64_t held = source.heard ? source.resampler.heldFrames() : 0;
  bool anew = !source.heard || restarted;  // the block goes where its clock puts it
  std::int64_t cut = 0;                     // leading frames of the block left out
  if (restarted) {
    absorb(source, 0);
  } else if (source.heard) {
    const std::int64_t drift = clocked - (source.end + held);
    if (std::llabs(drift) <= timing_.resyncFrames) {
      absorb(source, drift);
    } else if (drift < 0) {
      // More came than the time allows (a device that delivers ahead): the surplus goes.
      cut = -drift;
      absorb(source, 0);
    } else {
      // Samples were lost: the stretch up to where the block's clock puts it stays silent.
      anew = true;
      absorb(source, 0);
    }
  }
  resampled_.clear();
  source.resampler.process(interleaved, frames, resampled_);
  const auto made = static_cast<std::int64_t>(resampled_.size()) / channels_;
  const std::int64_t tail = std::min(held, made);
  cut = std::min(cut, made - tail);
  mix(resampled_.data(), tail, source.end);
  const float* fresh = resampled_.data() + (tail + cut) * channels_;
  const std::int64_t start = anew ? clocked : source.end + tail;
  mix(fresh, made - tail - cut, start);
  source.heard = true;
  source.end = start + made - tail - cut;
}

void AudioMixer::mix(const float* interleaved, std::int64_t frames, std::int64_t at) {
  extendTo(at + frames);
  for (std::int64_t i = std::max<std::int64_t>(position_ - at, 0); i < frames; ++i) {
    const float* frame = interleaved + i * channels_;
    const auto index = static_cast<std::size_t>(at + i - position_);
    for (int c = 0; c < channels_; ++c) pending_[static_cast<std::size_t>(c)][index] += frame[c];
  }
}

void AudioMixer::restartSource(int source) {
  sources_[static_cast<std::size_t>(source)].restarted = true;
}

void AudioMixer::endSource(int source) { sources_[static_cast<std::size_t>(source)].ended = true; }

std::int64_t AudioMixer::readyUpTo() const {
  std::optional<std::int64_t> furthest;
  std::int64_t slowest = INT64_MAX;
  for (const Source& source : sources_) {
    const std::int64_t reached = source.heard ? source.end : position_;
    if (source.heard) furthest = std::max(furthest.value_or(reached), reached);
    if (!source.ended) slowest = std::min(slowest, reached);
  }
  if (slowest == INT64_MAX) return std::max(furthest.value_or(position_), position_);
  if (!furthest) return position_;
  return std::max({slowest, *furthest - timing_.maxLagFrames, position_});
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
