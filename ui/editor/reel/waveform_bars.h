#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace core {
struct Segment;
}

namespace ui::editor::detail {

// One bar every this many pixels, each one pixel wide.
inline constexpr int kWaveformBarStepPx = 2;
// No bar is lower than this share of the lane.
inline constexpr double kWaveformFloor = 0.06;
// The take's peak list holds one value per this many milliseconds of its media.
inline constexpr std::int64_t kPeakBucketMs = 200;

// The heights of the waveform's bars at x = 0, 2, 4, … below `width`, in a lane `height`
// high. Each bar stands for the output position x / width × `totalMs` (rounded half away
// from zero), located in the kept segments (`kept`, in play order, `totalMs` their summed
// durations): its level is the peak at the located source position in the take's own peak
// list (0 when nothing is located or there are no peaks), and its height that level times
// `height`, limited to kWaveformFloor × height … height. No bars for an empty cut.
//
// One pass over the kept segments serves all bars: the positions only grow with x.
std::vector<double> waveformBars(std::span<const core::Segment* const> kept,
                                 std::int64_t totalMs, std::span<const double> peaks,
                                 double width, double height);

// The height of a bar for a peak level.
double waveformBarHeight(double level, double height);

}  // namespace ui::editor::detail
