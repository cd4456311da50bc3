/*
 * Turns a size in points into even pixel sizes, and places one picture centred inside a frame,
 * both through evenSide.
 */
#include "host/desktop/pixel_size.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace host {
namespace {

// Rounds half away from zero, at least 2, then even. Saturates instead of overflowing, so
// an absurd area cannot make undefined behaviour.
int evenSide(double pixels) {
  const double rounded = std::round(pixels);
  const double limited = std::clamp(rounded, 2.0, double(std::numeric_limits<int>::max()));
  // Clamping before the cast keeps it defined, and the mask drops an odd side to the even one
  // below: 3.4 rounds to 3, then becomes 2.
  return static_cast<int>(limited) & ~1;
}

}  // namespace

PixelSize pixelSizeFor(double widthPoints, double heightPoints, double pointPixelScale,
                       double longestEdge) {
  double width = widthPoints * pointPixelScale;
  double height = heightPoints * pointPixelScale;
  const double longer = width <= height ? height : width;
  // Example: 1920 × 1080 points at scale 2 gives 3840 × 2160; a longest edge of 1920 gives factor
  // 0.5, so 1920 × 1080.
  if (longer > longestEdge) {
    const double factor = longestEdge / longer;
    width *= factor;
    height *= factor;
  }
  return {evenSide(width), evenSide(height)};
}

PixelRect fittedInto(PixelSize picture, PixelSize frame) {
  if (picture.width <= 0 || picture.height <= 0) return {0, 0, frame.width, frame.height};
  const double scale = std::min(double(frame.width) / picture.width,
                                double(frame.height) / picture.height);
  // Example: 1920 × 1080 into 1280 × 1024 scales by 2/3 to 1280 × 720, which is placed at x 0, y
  // 152.
  const int width = std::min(frame.width, evenSide(picture.width * scale));
  const int height = std::min(frame.height, evenSide(picture.height * scale));
  return {((frame.width - width) / 2) & ~1, ((frame.height - height) / 2) & ~1, width, height};
}

}  // namespace host
