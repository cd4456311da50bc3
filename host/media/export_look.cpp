/*
 * Reads a look (ground colour, padding, corner radius) from a value map and works out where the
 * picture sits in its frame, shrunk and padded or enlarged and cropped. LookGeometry::compute
 * feeds both filterDescription, which gives the filter text for that resize, and CornerCutout.
 * CornerCutout works out once, per plane, how much of each corner pixel the rounded picture
 * covers. It then blends the ground into those corners of every frame it is applied to. It expects
 * three planes, with the second and third halved both ways.
 */
#include "host/media/export_look.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

extern "C" {
#include <libavutil/frame.h>
}

#include "engine/value.h"

namespace host {
namespace {

// Rounds down to an even number, so offsets halve exactly for the chroma planes: 71.0 gives 70,
// -1.0 gives -2.
int evenFloor(double value) { return static_cast<int>(std::floor(value / 2)) * 2; }
// Rounds to the nearest even number: 1777.8 gives 1778.
int evenRound(double value) { return static_cast<int>(std::lround(value / 2)) * 2; }

// Studio-range BT.601, as libavfilter's drawing code converts an RGB colour for pad.
std::uint8_t lumaOf(const Rgb& c) {
  // Studio-range luma: white gives 235 and black gives 16.
  return static_cast<std::uint8_t>(
      std::lround(16 + (0.299 * c.red + 0.587 * c.green + 0.114 * c.blue) * 219.0 / 255.0));
}
// A grey gives 128; pure blue (0, 0, 255) gives 240.
std::uint8_t blueDifferenceOf(const Rgb& c) {
  return static_cast<std::uint8_t>(
      std::lround(128 + (-0.168736 * c.red - 0.331264 * c.green + 0.5 * c.blue) * 224.0 / 255.0));
}
std::uint8_t redDifferenceOf(const Rgb& c) {
  return static_cast<std::uint8_t>(
      std::lround(128 + (0.5 * c.red - 0.418688 * c.green - 0.081312 * c.blue) * 224.0 / 255.0));
}

// Coverage of luma pixel (i, j) of a corner square of radius r by the rounded picture:
// 1 inside the arc, 0 outside, a one-pixel ramp across it.
double lumaCoverage(int i, int j, int r) {
  // The pixel centre's distance from the arc centre at (r, r). A pixel past that centre on either
  // axis is fully covered. With r = 4, pixel (0, 0) is 4.95 away and gets 0; pixel (3, 3) gets 1.
  const double dx = r - (i + 0.5);
  const double dy = r - (j + 0.5);
  if (dx <= 0 || dy <= 0) return 1.0;
  return std::clamp(r - std::hypot(dx, dy) + 0.5, 0.0, 1.0);
}

}  // namespace

// Gives nullopt unless "ground" is a string that color accepts. A missing or non-integer paddingPx
// or cornerRadiusPx becomes 0.
std::optional<Look> Look::from(const engine::ValueMap& map) {
  const engine::Value* ground = map.find(std::string_view("ground"));
  const std::string* text = ground != nullptr ? ground->asString() : nullptr;
  const std::optional<Rgb> color = text != nullptr ? Look::color(*text) : std::nullopt;
  if (!color) return std::nullopt;
  const auto integer = [&](std::string_view key) -> double {
    const engine::Value* value = map.find(key);
    const auto number = value != nullptr ? value->asInt() : std::nullopt;
    return number ? static_cast<double>(*number) : 0.0;
  };
  return Look{*color, integer("paddingPx"), integer("cornerRadiusPx")};
}

std::optional<Rgb> Look::color(std::string_view text) {
  // Takes an optional '#' and then exactly six hex digits in either case: "#1a2B3c" gives red
  // 0x1A, green 0x2B, blue 0x3C.
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return Rgb{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
             static_cast<std::uint8_t>(value)};
}

LookGeometry LookGeometry::compute(int frameWidth, int frameHeight, const Look& look) {
  LookGeometry g;
  g.frameWidth = frameWidth;
  g.frameHeight = frameHeight;
  const double w = frameWidth;
  const double h = frameHeight;
  // Padding is capped at a quarter of the shorter side. Example: 1920×1080 with padding 40 gives
  // scale 1000/1080, a 1778×1000 picture at x 70, y 40. A negative padding gives a scale above 1.
  g.padding = std::min(0.25 * std::min(w, h), look.padding);
  g.scale = std::min((w - 2 * g.padding) / w, (h - 2 * g.padding) / h);
  g.width = std::max(2, evenRound(g.scale * w));
  g.height = std::max(2, evenRound(g.scale * h));
  g.x = evenFloor((frameWidth - g.width) / 2.0);
  g.y = evenFloor((frameHeight - g.height) / 2.0);
  // Twice the look's radius, at most half the picture's shorter side: 12 gives 24.
  const double radius = std::max(0.0, 2 * look.cornerRadius);
  g.cornerRadius = static_cast<int>(std::lround(std::min(radius, std::min(g.width, g.height) / 2.0)));
  return g;
}

std::string LookGeometry::filterDescription(const Rgb& ground) const {
  // "null" passes frames through unchanged.
  if (width == frameWidth && height == frameHeight) return "null";
  char text[256];
  // The pad colour is written as 0xRRGGBB.
  if (scale < 1) {
    std::snprintf(text, sizeof text, "scale=%d:%d:flags=bicubic,pad=%d:%d:%d:%d:color=0x%02x%02x%02x",
                  width, height, frameWidth, frameHeight, x, y, ground.red, ground.green,
                  ground.blue);
  } else {
    // The frame shows the middle frameWidth × frameHeight of the enlarged picture, which is
    // the middle (frame / scale) of the source: crop that, then scale it to the frame.
    const int cropWidth = std::max(2, evenRound(frameWidth / scale));
    // At scale 1.05 on 1920×1080 this crops 1828×1028.
    const int cropHeight = std::max(2, evenRound(frameHeight / scale));
    std::snprintf(text, sizeof text, "crop=%d:%d,scale=%d:%d:flags=bicubic", cropWidth, cropHeight,
                  frameWidth, frameHeight);
  }
  return text;
}

CornerCutout::CornerCutout(const LookGeometry& geometry, const Rgb& ground) {
  const int r = geometry.cornerRadius;
  // Corners outside the frame (a negative margin) are not seen.
  active_ = r > 0 && geometry.width <= geometry.frameWidth && geometry.height <= geometry.frameHeight;
  if (!active_) return;
  const std::uint8_t grounds[3] = {lumaOf(ground), blueDifferenceOf(ground), redDifferenceOf(ground)};
  for (int p = 0; p < 3; ++p) {
    // The chroma planes halve positions and the radius, rounding the radius up: 5 gives 3.
    const int shift = p == 0 ? 0 : 1;
    Plane& plane = planes_[p];
    plane.radius = (r + shift) >> shift;
    plane.left = geometry.x >> shift;
    plane.top = geometry.y >> shift;
    plane.right = (geometry.x + geometry.width) >> shift;
    plane.bottom = (geometry.y + geometry.height) >> shift;
    plane.ground = grounds[p];
    // One byte per pixel of a radius × radius corner square, row j and column i; 255 is all
    // picture.
    plane.coverage.resize(static_cast<std::size_t>(plane.radius) * plane.radius);
    for (int j = 0; j < plane.radius; ++j) {
      for (int i = 0; i < plane.radius; ++i) {
        double sum = 0;  // a chroma pixel averages the 2 × 2 luma pixels it stands for
        const int n = 1 << shift;
        for (int dj = 0; dj < n; ++dj) {
          for (int di = 0; di < n; ++di) sum += lumaCoverage(i * n + di, j * n + dj, r);
        }
        plane.coverage[static_cast<std::size_t>(j) * plane.radius + i] =
            static_cast<std::uint8_t>(std::lround(255 * sum / (n * n)));
      }
    }
  }
}

void CornerCutout::applyTo(const Plane& plane, std::uint8_t* data, int lineSize) const {
  const int r = plane.radius;
  const auto blend = [&](std::uint8_t& pixel, std::uint8_t cover) {
    // Weights the pixel by cover/255 and the ground by the rest; the +127 rounds. Pixel 200, cover
    // 128, ground 16 gives 108.
    pixel = static_cast<std::uint8_t>((pixel * cover + plane.ground * (255 - cover) + 127) / 255);
  };
  for (int j = 0; j < r; ++j) {
    std::uint8_t* top = data + static_cast<std::ptrdiff_t>(plane.top + j) * lineSize;
    std::uint8_t* bottom = data + static_cast<std::ptrdiff_t>(plane.bottom - 1 - j) * lineSize;
    const std::uint8_t* cover = &plane.coverage[static_cast<std::size_t>(j) * r];
    // Along a row, coverage only rises toward the arc centre, so the first fully covered pixel
    // ends the row. Each row is mirrored into all four corners.
    for (int i = 0; i < r && cover[i] < 255; ++i) {
      blend(top[plane.left + i], cover[i]);
      blend(top[plane.right - 1 - i], cover[i]);
      blend(bottom[plane.left + i], cover[i]);
      blend(bottom[plane.right - 1 - i], cover[i]);
    }
  }
}

void CornerCutout::apply(AVFrame& frame) const {
  if (!active_) return;
  // Plane p is taken from frame.data[p] with its own linesize.
  for (int p = 0; p < 3; ++p) applyTo(planes_[p], frame.data[p], frame.linesize[p]);
}

}  // namespace host
