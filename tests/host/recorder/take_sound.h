#pragma once

// The sound of a recorded take, decoded to mono, and the shape of a steady tone in it.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <ostream>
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

// Amplitude and phase (radians) of one tone in a stretch of sound.
struct ToneReading {
  double amplitude = 0;
  double phase = 0;
};

// Failure messages show readings by their amplitude.
inline void PrintTo(const ToneReading& reading, std::ostream* out) { *out << reading.amplitude; }

// Reads a steady tone stretch by stretch, as its sound comes, and finds where it breaks:
// the start times (seconds) of 20 ms stretches whose phase has jumped by more than
// `maxJump` radians against the stretch two before, or whose level fell below half the
// tone's median level (a gap). Every break of a stretch boundary shows whole between a
// stretch and the one after next. Stretches are read through a Hann window, so that other
// tones nearby do not leak in, against one reference sine, so that a steady tone reads the
// same phase in every stretch.
class ToneBreakFinder {
 public:
  explicit ToneBreakFinder(double frequency, double maxJump = 0.3,
                           int sampleRate = kTakeSoundRate)
      : frequency_(frequency), maxJump_(maxJump), sampleRate_(sampleRate),
        stretch_(static_cast<std::size_t>(sampleRate / 50)), window_(stretch_) {
    double weights = 0;
    for (std::size_t i = 0; i < stretch_; ++i) {
      window_[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(stretch_));
      weights += window_[i];
    }
    scale_ = 2 / weights;
  }

  void feed(const float* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      partial_.push_back(samples[i]);
      if (partial_.size() == stretch_) {
        readings_.push_back(read());
        partial_.clear();
      }
    }
  }

  // One reading per stretch read so far.
  const std::vector<ToneReading>& readings() const { return readings_; }

  std::vector<double> breaks() const {
    if (readings_.size() < 3) return {};
    std::vector<double> levels;
    for (const auto& reading : readings_) levels.push_back(reading.amplitude);
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    const double median = levels[levels.size() / 2];
    std::vector<double> found;
    for (std::size_t k = 2; k < readings_.size(); ++k) {
      const double jump =
          std::remainder(readings_[k].phase - readings_[k - 2].phase, 2 * std::numbers::pi);
      if (std::abs(jump) > maxJump_ || readings_[k].amplitude < median / 2) {
        found.push_back(double(k * stretch_) / sampleRate_);
      }
    }
    return found;
  }

 private:
  // The reference turns by a fixed step per sample, so it is rotated rather than computed.
  ToneReading read() {
    const double step = 2 * std::numbers::pi * frequency_ / sampleRate_;
    const std::complex<double> turn = std::polar(1.0, -step);
    std::complex<double> reference = std::polar(1.0, -step * double(start_));
    std::complex<double> sum;
    for (std::size_t i = 0; i < stretch_; ++i) {
      sum += window_[i] * double(partial_[i]) * reference;
      reference *= turn;
    }
    start_ += stretch_;
    return {scale_ * std::abs(sum), std::arg(sum)};
  }

  double frequency_;
  double maxJump_;
  int sampleRate_;
  std::size_t stretch_;
  std::vector<double> window_;
  double scale_ = 0;
  std::vector<float> partial_;
  std::uint64_t start_ = 0;  // index of the first sample of the stretch being filled
  std::vector<ToneReading> readings_;
};

// Where a steady tone of `frequency` breaks in `samples` (see ToneBreakFinder).
inline std::vector<double> toneBreaks(const std::vector<float>& samples, double frequency,
                                      double maxJump = 0.3) {
  ToneBreakFinder finder(frequency, maxJump);
  finder.feed(samples.data(), samples.size());
  return finder.breaks();
}

}  // namespace host::testing
