#pragma once

#include "host/contract/point_rect.h"

// The recorded video's size in pixels, from the captured area in points, and where a
// picture of another size lies in it.
namespace host {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// The captured area (`widthPoints` × `heightPoints`) times `pointPixelScale`, scaled down
// (never up) so that its longer side is at most `longestEdge`, then each side rounded half
// away from zero, raised to at least 2 and made even by dropping to the even value below.
// A longest edge of 0 or below gives 2 × 2.
PixelSize pixelSizeFor(double widthPoints, double heightPoints, double pointPixelScale,
                       double longestEdge);

// Where a picture of `picture`'s size lies in a frame of `frame`'s (both pixels): scaled,
// up or down, to fit whole, and centred. Each value is even (a recorded frame halves the
// colour's resolution), each side at least 2 and at most the frame's. An empty picture
// fills the frame.
PixelRect fittedInto(PixelSize picture, PixelSize frame);

}  // namespace host
