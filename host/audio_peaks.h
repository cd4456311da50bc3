#pragma once

#include <filesystem>
#include <vector>

// The waveform of a take: the loudest sample of each of `buckets` equal time shares.
namespace host::AudioPeaks {

// Requests above this are answered with this many values, so a wild count cannot
// exhaust memory.
inline constexpr int kMaxBuckets = 1 << 20;

// Decodes the first audio stream of `path` as 8 kHz mono 16-bit and returns one value per
// bucket in 0..1: |sample| / 32768 at its loudest, all divided by the loudest bucket when
// that exceeds 0.05. A file without audio, or without a positive duration, gives zeros.
// Fails (ff::Error) when the file cannot be opened or its audio cannot be decoded at all;
// a failure after some audio was decoded keeps what was gathered. Blocking; any thread.
std::vector<double> compute(const std::filesystem::path& path, int buckets);

}  // namespace host::AudioPeaks
