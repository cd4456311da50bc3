#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct AVFrame;

namespace engine {
class ValueMap;
}

// The look of an exported cut: the picture shrunk by a margin, centred on a solid ground
// and given rounded corners. Sizes are pixels of the picture's natural size.
namespace host {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

struct Look {
  Rgb ground;
  double padding = 0;       // margin before the cap of LookGeometry
  double cornerRadius = 0;  // drawn at twice this value

  // The look map of the channel {"ground", "paddingPx", "cornerRadiusPx"}: no look unless
  // "ground" is a colour; a margin or radius that is not an integer reads as 0.
  static std::optional<Look> from(const engine::ValueMap& map);
  // "#rrggbb" or "rrggbb" (either letter case); anything else is no colour.
  static std::optional<Rgb> color(std::string_view text);
};

// Where the picture lands on a W × H frame. Computed once per export.
struct LookGeometry {
  int frameWidth = 0;
  int frameHeight = 0;
  double padding = 0;  // the margin after its cap at a quarter of the shorter side
  double scale = 1;    // one scale for both axes
  // The picture's rectangle, rounded to even pixels for 4:2:0 video. With a negative
  // margin it is larger than the frame (and the frame shows its middle).
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int cornerRadius = 0;  // drawn radius, at most half the picture's shorter side

  static LookGeometry compute(int frameWidth, int frameHeight, const Look& look);

  // The libavfilter graph that turns a frame of the natural size (yuv420p) into the
  // looked frame without its rounded corners: scale and pad on the ground, or, for a
  // negative margin, crop the visible middle and scale that up (never a huge frame).
  std::string filterDescription(const Rgb& ground) const;
};

// The rounded corners: a per-pixel coverage table made once, then applied to each frame
// by blending the ground into the pixels outside the rounding. Only the corner squares
// are touched.
class CornerCutout {
 public:
  CornerCutout(const LookGeometry& geometry, const Rgb& ground);

  // `frame` must be yuv420p at the geometry's frame size and writable.
  void apply(AVFrame& frame) const;

 private:
  struct Plane {
    int radius = 0;  // in this plane's pixels
    int left = 0, top = 0, right = 0, bottom = 0;  // the picture's edges in this plane
    std::vector<std::uint8_t> coverage;  // radius × radius, top-left corner, 255 = picture
    std::uint8_t ground = 0;
  };
  void applyTo(const Plane& plane, std::uint8_t* data, int lineSize) const;

  Plane planes_[3];
  bool active_ = false;
};

}  // namespace host
