#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/numbers.h"
#include "core/editor/storyboard_store.h"
#include "ui/editor/reel/waveform_bars.h"

namespace testing_support {

// The waveform's bars computed the plain way, each column with its own walk through the
// cut (the store's locate), to hold the reel's single pass against.
inline std::vector<double> waveformBarsByLocate(const core::StoryboardStore& store, double width,
                                                double height) {
  using namespace ui::editor::detail;
  std::vector<double> bars;
  const std::int64_t total = store.totalMs();
  if (total == 0) return bars;
  const std::vector<double> peaks = store.peaks();
  for (int x = 0; x < width; x += kWaveformBarStepPx) {
    const std::optional<core::SourcePosition> position =
        store.locate(base::roundToInt(x / width * static_cast<double>(total)));
    double level = 0;
    if (position && !peaks.empty()) {
      const auto last = static_cast<std::int64_t>(peaks.size()) - 1;
      level = peaks[static_cast<std::size_t>(
          std::clamp<std::int64_t>(position->sourceMs / kPeakBucketMs, 0, last))];
    }
    bars.push_back(waveformBarHeight(level, height));
  }
  return bars;
}

}  // namespace testing_support
