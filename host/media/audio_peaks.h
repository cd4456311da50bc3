#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// The waveform of a take: the loudest sample of each of `buckets` equal time shares.
namespace host::AudioPeaks {

// Requests above this are answered with this many values, so a wild count cannot
// exhaust memory.
inline constexpr int kMaxBuckets = 1 << 20;

// Folds decoded samples into buckets: sample i of an expected `expectedSamples` lands in
// bucket floor(i / expectedSamples * buckets), samples past the end in the last one.
// One comparison per sample, no allocation after construction.
class PeakFolder {
 public:
  PeakFolder(int buckets, double expectedSamples);

  void add(const std::int16_t* samples, int count);
  // True until the first sample has been added.
  bool empty() const { return index_ == 0.0; }
  // |sample| / 32768 at each bucket's loudest, divided by the loudest bucket when that
  // exceeds 0.05.
  std::vector<double> normalised() &&;

 private:
  std::vector<double> peaks_;
  double expected_;
  double index_ = 0.0;
};

// Decodes the first audio stream of `path` as 8 kHz mono 16-bit and returns one value per
// bucket in 0..1: |sample| / 32768 at its loudest, all divided by the loudest bucket when
// that exceeds 0.05. A file without audio, or without a positive duration, gives zeros.
// Fails (ff::Error) when the file cannot be opened or its audio cannot be decoded at all;
// a failure after some audio was decoded keeps what was gathered. Blocking; any thread.
std::vector<double> compute(const std::filesystem::path& path, int buckets);

}  // namespace host::AudioPeaks
