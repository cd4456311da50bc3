/*
 * Tests two size helpers. pixelSizeFor turns a size in points, a point-to-pixel scale and a cap on
 * the longer side into even pixel dimensions. fittedInto places a picture of any shape whole and
 * centred inside a fixed frame. Each table row streams its name, so a failing case identifies
 * itself.
 */
#include "host/desktop/pixel_size.h"

#include <gtest/gtest.h>

namespace host {
namespace {

struct PixelCase {
  const char* name;
  double width, height, scale, longestEdge;
  PixelSize expected;
};

// Worked first row: 1512×982 points at scale 2 is 3024×1964 pixels. Capping the longer side scales
// by 1920/3024, giving 1920 × 1246.98, which rounds to 1247 and then drops to the even 1246. Zero
// or negative caps and empty areas give 2×2, the smallest size.
TEST(PixelSize, CapsTheLongerSideRoundsAndEvens) {
  const PixelCase cases[] = {
      {"retina display capped, height 1246.98 rounds to 1247 then evens", 1512, 982, 2, 1920,
       {1920, 1246}},
      {"odd region at scale 1 drops to even", 641, 361, 1, 1920, {640, 360}},
      {"one point at scale 2", 1, 1, 2, 1920, {2, 2}},
      {"square source", 1200, 1200, 2, 1920, {1920, 1920}},
      {"smaller source is never enlarged", 1280, 720, 1, 1920, {1280, 720}},
      {"longer side exactly at the edge is kept", 1920, 1080, 1, 1920, {1920, 1080}},
      {"portrait caps the height", 1000, 3000, 1, 1500, {500, 1500}},
      {"zero edge gives the minimum", 1920, 1080, 1, 0, {2, 2}},
      {"negative edge gives the minimum", 1920, 1080, 1, -5, {2, 2}},
      {"empty area gives the minimum", 0, 0, 1, 1920, {2, 2}},
      {"half rounds away from zero before evening", 2.5, 5.5, 1, 1920, {2, 6}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pixelSizeFor(c.width, c.height, c.scale, c.longestEdge), c.expected) << c.name;
  }
}

TEST(PixelSize, HugeAreaSaturatesInsteadOfOverflowing) {
  // A trillion points on each side with a cap larger still would overflow a plain integer
  // conversion; the width must still come out positive and even.
  const PixelSize size = pixelSizeFor(1e12, 1e12, 1, 1e15);
  EXPECT_GT(size.width, 0);
  EXPECT_EQ(size.width % 2, 0);
}

// A window resized while it is recorded: its picture fits the recorded frame whole.
TEST(PixelSize, APictureOfAnotherShapeFitsWholeAndCentred) {
  // Fits into a 400×300 frame. Wider 1600×600 scales to 400×150, leaving 150 rows shared by two
  // bands; each band gets 75, and the top offset drops to the even 74. Taller 400×600 becomes
  // 200×300 at x 100. The 1×1000 sliver is raised to 2 wide, at x 198. 401×299 gives height
  // 298.25, evened to 298, with its offset of 1 evened to 0.
  const struct {
    const char* name;
    PixelSize picture;
    PixelRect expected;
  } cases[] = {
      {"same shape, larger", {800, 600}, {0, 0, 400, 300}},
      {"same shape, smaller, enlarged", {200, 150}, {0, 0, 400, 300}},
      {"wider: bands above and below, at an even row", {1600, 600}, {0, 74, 400, 150}},
      {"taller: bands beside", {400, 600}, {100, 0, 200, 300}},
      {"a sliver keeps two pixels", {1, 1000}, {198, 0, 2, 300}},
      {"odd sides round to even", {401, 299}, {0, 0, 400, 298}},
      {"empty fills the frame", {0, 0}, {0, 0, 400, 300}},
  };
  for (const auto& c : cases) {
    // The frame is the same 400×300 in every case.
    EXPECT_EQ(fittedInto(c.picture, {400, 300}), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace host
