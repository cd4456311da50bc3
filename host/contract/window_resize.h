#pragma once

#include <optional>

#include <QRect>
#include <QSize>

// The window size of one interface surface and where the main window's frame goes when
// the interface switches to it. Pure functions of the geometry; coordinates are Qt's
// (logical pixels, y growing downwards).
namespace host {

// Asked for by "setWindow": the content size and the minimum size of the whole frame.
struct SurfaceSize {
  int w = 0;
  int h = 0;
  int minW = 0;
  int minH = 0;
  bool operator==(const SurfaceSize&) const = default;
};

// The frame of `frameSize` that keeps the top edge and the left edge of `currentFrame`,
// made no larger than `visibleArea` and then moved into it: first x (right edge, then left
// edge), then y (bottom edge, then top edge). Without a visible area (no screen at all)
// the frame is neither limited nor moved.
QRect frameForSurface(const QRect& currentFrame, const QSize& frameSize,
                      const std::optional<QRect>& visibleArea);

}  // namespace host
