#include <cstdint>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "host/media/audio_peaks.h"
#include "tests/host/media/media_fixtures.h"

namespace host {
namespace {

using media_fixtures::Clip;
using media_fixtures::makeClip;
using media_fixtures::ScratchFolder;

// A WAV file of 16-bit samples, mono, 8 kHz unless told; `format` 1 is PCM.
void writeWav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
              int sampleRate = 8000, std::uint16_t format = 1) {
  std::ofstream out(path, std::ios::binary);
  const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(format);
  u16(1);
  u32(static_cast<std::uint32_t>(sampleRate));
  u32(static_cast<std::uint32_t>(sampleRate * 2));
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

std::vector<double> fold(int buckets, double expected, const std::vector<std::int16_t>& samples) {
  AudioPeaks::PeakFolder folder(buckets, expected);
  folder.add(samples.data(), static_cast<int>(samples.size()));
  return std::move(folder).normalised();
}

TEST(PeakFolder, BucketsNormalisationAndTheTail) {
  // 2 s at 8 kHz in 10 buckets: 1600 samples each; ten samples past the expected 16000
  // land in the last bucket.
  std::vector<std::int16_t> samples(16010, 100);
  for (int i = 16000; i < 16010; ++i) samples[i] = 20000;
  auto peaks = fold(10, 16000, samples);
  ASSERT_EQ(peaks.size(), 10u);
  EXPECT_DOUBLE_EQ(peaks[9], 1.0);
  for (int k = 0; k < 9; ++k) EXPECT_DOUBLE_EQ(peaks[k], 100.0 / 20000.0) << k;

  // Fewer samples than expected: the buckets past them stay 0.
  peaks = fold(4, 4000, std::vector<std::int16_t>(2000, -8000));
  EXPECT_EQ(peaks, (std::vector<double>{1.0, 1.0, 0.0, 0.0}));

  // A near-silent take keeps its small values: 1000 is about 0.0305 of full scale.
  peaks = fold(2, 100, std::vector<std::int16_t>(100, 1000));
  EXPECT_EQ(peaks, (std::vector<double>{1000 / 32768.0, 1000 / 32768.0}));

  // The most negative sample is exactly full scale.
  samples.assign(100, 0);
  samples[70] = -32768;
  EXPECT_EQ(fold(4, 100, samples), (std::vector<double>{0.0, 0.0, 1.0, 0.0}));
  EXPECT_EQ(fold(1, 100, std::vector<std::int16_t>(100, 5000)), (std::vector<double>{1.0}));
}

TEST(AudioPeaks, ExactOnAPcmFile) {
  ScratchFolder folder;
  // 1 s in four buckets of 2000 samples, loudest 1000, -32768, 8000 and silence.
  std::vector<std::int16_t> samples(8000, 0);
  samples[1999] = 1000;
  samples[2000] = -32768;
  samples[5000] = -8000;
  samples[5001] = 7999;
  const auto wav = folder / "take.wav";
  writeWav(wav, samples);
  EXPECT_EQ(AudioPeaks::compute(wav, 4), (std::vector<double>{1000 / 32768.0, 1.0, 8000 / 32768.0, 0.0}));
}

TEST(AudioPeaks, ZerosWithoutSoundAndLoudBucketsWithIt) {
  ScratchFolder folder;
  const auto pictureOnly = makeClip(folder / "picture.mp4", {.seconds = 1, .tones = {}});
  EXPECT_EQ(AudioPeaks::compute(pictureOnly, 3), std::vector<double>(3, 0.0));

  // Only the first audio track counts: a tone first, silence second.
  const auto take = makeClip(folder / "take.mp4", {.seconds = 2, .tones = {440, 0}});
  const auto peaks = AudioPeaks::compute(take, 10);
  ASSERT_EQ(peaks.size(), 10u);
  for (double peak : peaks) EXPECT_GT(peak, 0.9);
}

TEST(AudioPeaks, FilesThatCannotBeReadAreErrors) {
  ScratchFolder folder;
  EXPECT_THROW(AudioPeaks::compute(folder / "missing.mp4", 4), std::exception);
  // Audio in a format nothing here decodes is a failure, never a flat line.
  const auto unknown = folder / "unknown.wav";
  writeWav(unknown, std::vector<std::int16_t>(8000, 1000), 8000, 0x1234);
  EXPECT_THROW(AudioPeaks::compute(unknown, 4), std::exception);
}

}  // namespace
}  // namespace host
