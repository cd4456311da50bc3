#pragma once

// The sound of a recorded take, decoded to mono, and the shape of a steady tone in it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <vector>

#include <QProcess>

namespace host::testing {

inline constexpr int kTakeSoundRate = 48000;  // Hz

// The take's first sound track as mono floats at kTakeSoundRate; empty when it has none.
inline std::vector<float> takeSound(const std::filesystem::path& take) {
  QProcess decode;
  decode.start("ffmpeg", {"-v", "error", "-i", QString::fromStdString(take.string()), "-map",
                          "0:a:0", "-ac", "1", "-ar", QString::number(kTakeSoundRate), "-f",
                          "f32le", "-"});
  decode.waitForFinished(60000);
  const QByteArray bytes = decode.readAllStandardOutput();
  std::vector<float> samples(static_cast<std::size_t>(bytes.size()) / sizeof(float));
  std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
  return samples;
}

// Amplitude and phase (radians) of the `frequency` (Hz) component of samples [from,
// from + count), through a Hann window so that other tones nearby do not leak in.
struct ToneReading {
  double amplitude = 0;
  double phase = 0;
};

inline ToneReading readTone(const std::vector<float>& samples, std::size_t from, std::size_t count,
                            double frequency) {
  double in = 0, quadrature = 0, weights = 0;
  for (std::size_t i = 0; i < count && from + i < samples.size(); ++i) {
    const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(count));
    const double angle = 2 * std::numbers::pi * frequency * double(from + i) / kTakeSoundRate;
    in += window * samples[from + i] * std::cos(angle);
    quadrature -= window * samples[from + i] * std::sin(angle);
    weights += window;
  }
  return {2 * std::hypot(in, quadrature) / weights, std::atan2(quadrature, in)};
}

// Where a steady tone of `frequency` breaks: the start times (seconds) of 20 ms stretches
// whose phase has jumped by more than `maxJump` radians against the stretch two before, or
// whose level fell below half the tone's median level (a gap). Every break of a stretch
// boundary shows whole between a stretch and the one after next.
inline std::vector<double> toneBreaks(const std::vector<float>& samples, double frequency,
                                      double maxJump = 0.3) {
  constexpr std::size_t kStretch = kTakeSoundRate / 50;
  std::vector<ToneReading> readings;
  for (std::size_t from = 0; from + kStretch <= samples.size(); from += kStretch) {
    readings.push_back(readTone(samples, from, kStretch, frequency));
  }
  if (readings.size() < 3) return {};
  std::vector<double> levels;
  for (const auto& reading : readings) levels.push_back(reading.amplitude);
  std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
  const double median = levels[levels.size() / 2];
  std::vector<double> breaks;
  for (std::size_t k = 2; k < readings.size(); ++k) {
    // The readings' phases are against the same reference sine, so a steady tone reads the
    // same phase in every stretch.
    const double jump =
        std::remainder(readings[k].phase - readings[k - 2].phase, 2 * std::numbers::pi);
    if (std::abs(jump) > maxJump || readings[k].amplitude < median / 2) {
      breaks.push_back(double(k * kStretch) / kTakeSoundRate);
    }
  }
  return breaks;
}

}  // namespace host::testing
