/*
 * Places a frame of a wanted size inside the screen's visible area, keeping its top-left corner
 * where it can.
 */
#include "host/contract/window_resize.h"

#include <algorithm>

namespace host {

QRect frameForSurface(const QRect& currentFrame, const QSize& frameSize,
                      const std::optional<QRect>& visibleArea) {
  int x = currentFrame.x();
  int y = currentFrame.y();
  if (!visibleArea) return {x, y, frameSize.width(), frameSize.height()};

  // x() + width() rather than QRect::right(), which is one pixel short of the edge.
  const QRect& area = *visibleArea;
  const int width = std::min(frameSize.width(), area.width());
  const int height = std::min(frameSize.height(), area.height());
  // The width is already no more than the area's, so both edge checks can hold at once: with area
  // x 0, width 1000 and a 400-wide frame at x 800, x becomes 600.
  if (x + width > area.x() + area.width()) x = area.x() + area.width() - width;
  if (x < area.x()) x = area.x();
  if (y + height > area.y() + area.height()) y = area.y() + area.height() - height;
  if (y < area.y()) y = area.y();
  return {x, y, width, height};
}

}  // namespace host
