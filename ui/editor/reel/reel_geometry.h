#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Where things of the cut lie in the reel. Every x of the reel stands for output time in
// proportion: x / width × the cut's rendered duration. Positions and widths are logical
// pixels from the reel's left edge; times are milliseconds of the cut as played.
namespace ui::editor::detail {

// Tabs and clips keep this distance between neighbours.
inline constexpr double kRowGap = 2;
inline constexpr double kMinTabWidth = 14;
inline constexpr double kMinClipWidth = 8;
inline constexpr std::int64_t kTickStepMs = 10000;

// The output position a press at `x` of a reel `width` wide stands for, rounded half away
// from zero and not clamped (the store clamps); nothing for an empty cut or a reel
// without width.
std::optional<std::int64_t> seekPosition(double x, double width, std::int64_t totalMs);

// The x of an output position; 0 for an empty cut.
double xOfMs(std::int64_t ms, std::int64_t totalMs, double width);

// The ruler's ticks: 0, 10 s, 20 s, … up to and including `totalMs`; none for an empty cut.
std::vector<std::int64_t> rulerTicks(std::int64_t totalMs);

// A tick of the ruler: its x and how wide its time is written.
struct TickLabel {
  double x = 0;
  double width = 0;
};

// Where the ruler writes each tick's time, in order: `kTickLabelPadding` right of its line,
// or as far left of it where it would run out of a reel `reelWidth` wide (the tick on the
// right edge). Nothing for a time that would run into the one written before it: a long
// cut has ticks closer together than a time is wide. The ruler draws a tick's line only
// with its time, so that no line runs through a time.
inline constexpr double kTickLabelPadding = 3;
std::vector<std::optional<double>> tickLabelLefts(std::span<const TickLabel> ticks,
                                                  double reelWidth);

// The widths of a row of tabs or clips, one per kept segment in play order: each its share
// of what the gaps leave of `width`, at least `minimum` and otherwise at most `width`.
// With many short segments the row is longer than the reel and runs past its right edge.
std::vector<double> rowWidths(std::span<const std::int64_t> durationsMs, std::int64_t totalMs,
                              double width, double minimum);

// The gap of the cut that `x` falls into when the segments lie side by side over `width`
// in proportion to their durations, without gaps or minimum widths: the index of the first
// segment whose midpoint lies right of `x`, or the number of segments past the last one.
// With an empty cut every segment counts as 0 wide.
std::size_t gapAt(std::span<const std::int64_t> durationsMs, std::int64_t totalMs, double width,
                  double x);

// A move of the cut: the kept segment at `from` goes into the gap before index `to`.
struct KeptMove {
  std::int64_t from = 0;
  std::int64_t to = 0;
  bool operator==(const KeptMove&) const = default;
};

// Where the tab of kept segment `index`, dragged `dx` pixels, lands: the gap under its
// centre, with the segments laid out as for gapAt. Nothing when it lands beside itself (the
// gaps before and after it), for an empty cut, a reel without width or an index out of the
// cut.
std::optional<KeptMove> tabDragMove(std::span<const std::int64_t> durationsMs,
                                    std::int64_t totalMs, double width, std::int64_t index,
                                    double dx);

}  // namespace ui::editor::detail
