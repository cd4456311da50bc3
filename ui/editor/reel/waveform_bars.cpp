#include "ui/editor/reel/waveform_bars.h"

#include <algorithm>

#include "base/numbers.h"
#include "core/model/sidecar.h"

namespace ui::editor::detail {

namespace {

double levelAt(std::int64_t sourceMs, std::span<const double> peaks) {
  if (peaks.empty()) return 0;
  const auto last = static_cast<std::int64_t>(peaks.size()) - 1;
  return peaks[static_cast<std::size_t>(std::clamp<std::int64_t>(sourceMs / kPeakBucketMs, 0, last))];
}

}  // namespace

double waveformBarHeight(double level, double height) {
  return std::clamp(level * height, kWaveformFloor * height, height);
}

std::vector<double> waveformBars(std::span<const core::Segment* const> kept,
                                 std::int64_t totalMs, std::span<const double> peaks,
                                 double width, double height) {
  std::vector<double> bars;
  // A cut that runs backwards as a whole exists only in a damaged file; it draws nothing.
  if (totalMs <= 0 || !(width > 0)) return bars;
  bars.reserve(static_cast<std::size_t>(width / kWaveformBarStepPx) + 1);
  // The segment under a position is the first whose output end lies beyond it. Positions
  // only grow with x, and every segment passed ends at or before the position that passed
  // it, so the walk never has to go back.
  std::size_t index = 0;
  std::int64_t start = 0;
  for (int x = 0; x < width; x += kWaveformBarStepPx) {
    const std::int64_t outputMs = base::roundToInt(x / width * static_cast<double>(totalMs));
    while (index < kept.size() && start + kept[index]->durationMs() <= outputMs) {
      start += kept[index]->durationMs();
      ++index;
    }
    double level = 0;
    if (index < kept.size()) {
      level = levelAt(kept[index]->sourceInMs + outputMs - start, peaks);
    } else if (!kept.empty()) {
      level = levelAt(kept.back()->sourceOutMs - 1, peaks);
    }
    bars.push_back(waveformBarHeight(level, height));
  }
  return bars;
}

}  // namespace ui::editor::detail
