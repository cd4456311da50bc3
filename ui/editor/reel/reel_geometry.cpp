/*
 * Pure functions that map the cut's segment durations and output times to x positions on the reel
 * and back, keeping no state. Every mapping goes through proportionalWidth, so an x is always ms /
 * totalMs × width. rulerTicks and tickLabelLefts place the ruler's times, and rowWidths sizes the
 * rows of tabs and clips. gapAt turns an x back into an insertion gap, and tabDragMove builds on
 * it to turn a dragged tab into a reorder.
 */
#include "ui/editor/reel/reel_geometry.h"

#include <algorithm>

#include "base/numbers.h"

namespace ui::editor::detail {

namespace {

// A segment's width when the cut lies over `width` in proportion, without gaps.
double proportionalWidth(std::int64_t durationMs, std::int64_t totalMs, double width) {
  // The zero check keeps an empty cut from dividing by zero. For example, 2500 ms of a 10000 ms
  // cut over 400 px gives 100 px.
  return totalMs == 0 ? 0.0 : static_cast<double>(durationMs) / static_cast<double>(totalMs) * width;
}

}  // namespace

std::optional<std::int64_t> seekPosition(double x, double width, std::int64_t totalMs) {
  // The negated comparison also turns away a NaN width. For example, x 150 on a 600 px reel of a
  // 60000 ms cut gives 15000.
  if (totalMs == 0 || !(width > 0)) return std::nullopt;
  return base::roundToInt(x / width * static_cast<double>(totalMs));
}

double xOfMs(std::int64_t ms, std::int64_t totalMs, double width) {
  return proportionalWidth(ms, totalMs, width);
}

std::vector<std::int64_t> rulerTicks(std::int64_t totalMs) {
  std::vector<std::int64_t> ticks;
  if (totalMs <= 0) return ticks;
  // A total of 25000 gives 0, 10000 and 20000. A total of 30000 also gets 30000, because the end
  // is included.
  for (std::int64_t t = 0; t <= totalMs; t += kTickStepMs) ticks.push_back(t);
  return ticks;
}

std::vector<std::optional<double>> tickLabelLefts(std::span<const TickLabel> ticks,
                                                  double reelWidth) {
  std::vector<std::optional<double>> lefts;
  lefts.reserve(ticks.size());
  std::optional<double> writtenEnd;
  for (const TickLabel& tick : ticks) {
    const double right = tick.x + kTickLabelPadding;
    // Example: a 30 px time at x 598 on a 600 px reel would end at 631, past the edge. It flips
    // left instead: min(598, 599) − 3 − 30 = 565.
    const double left = right + tick.width <= reelWidth
                            ? right
                            : std::min(tick.x, reelWidth - 1) - kTickLabelPadding - tick.width;
    // A skipped time leaves writtenEnd alone, so the next tick is compared with the last time
    // actually written.
    if (writtenEnd && left < *writtenEnd + kTickLabelPadding) {
      lefts.emplace_back();
      continue;
    }
    lefts.emplace_back(left);
    writtenEnd = left + tick.width;
  }
  return lefts;
}

std::vector<double> rowWidths(std::span<const std::int64_t> durationsMs, std::int64_t totalMs,
                              double width, double minimum) {
  const auto n = static_cast<double>(durationsMs.size());
  // The gaps between n segments and 4 more pixels come off first. With 3 segments on 400 px, 392
  // px are shared out.
  const double available = width - (kRowGap * (n - 1) + 4);
  std::vector<double> widths;
  widths.reserve(durationsMs.size());
  for (std::int64_t duration : durationsMs) {
    // The cap at `width` is applied before the floor, so `minimum` wins when it is larger. With an
    // empty cut every width is 0 and becomes `minimum`.
    widths.push_back(std::max(minimum, std::min(proportionalWidth(duration, totalMs, available), width)));
  }
  return widths;
}

std::size_t gapAt(std::span<const std::int64_t> durationsMs, std::int64_t totalMs, double width,
                  double x) {
  double start = 0;
  for (std::size_t j = 0; j < durationsMs.size(); ++j) {
    const double segmentWidth = proportionalWidth(durationsMs[j], totalMs, width);
    // Example: durations 1000 and 3000 over 400 px give widths 100 and 300, with midpoints at 50
    // and 250. An x of 60 passes the first midpoint and returns 1.
    if (start + segmentWidth / 2 > x) return j;
    start += segmentWidth;
  }
  return durationsMs.size();
}

std::optional<KeptMove> tabDragMove(std::span<const std::int64_t> durationsMs,
                                    std::int64_t totalMs, double width, std::int64_t index,
                                    double dx) {
  const auto n = static_cast<std::int64_t>(durationsMs.size());
  if (totalMs <= 0 || !(width > 0) || index < 0 || index >= n) return std::nullopt;
  double start = 0;
  // This sums the left edge of the dragged segment, using the same layout as gapAt.
  for (std::int64_t j = 0; j < index; ++j) start += proportionalWidth(durationsMs[j], totalMs, width);
  const double centre =
      start + proportionalWidth(durationsMs[static_cast<std::size_t>(index)], totalMs, width) / 2 + dx;
  const auto target = static_cast<std::int64_t>(gapAt(durationsMs, totalMs, width, centre));
  // With the example above, tab 0 dragged 60 px has its centre at 110, which is gap 1, so the
  // result is nothing. Dragged 210 px, its centre is at 260, which is gap 2, so the move is {0,
  // 2}.
  if (target == index || target == index + 1) return std::nullopt;
  return KeptMove{index, target};
}

}  // namespace ui::editor::detail
