// Where the main window's frame goes when the interface switches surfaces.
#include <gtest/gtest.h>

#include "host/contract/window_resize.h"

namespace host {
namespace {

// One table row: the window's current frame, the frame size the new surface asks for, the visible
// area of its screen (empty when there is none), and the frame expected back.
struct ResizeCase {
  const char* label;
  QRect current;
  QSize frameSize;
  std::optional<QRect> visible;
  QRect expected;
};

TEST(FrameForSurface, KeepsTheTopEdgeAndFitsTheVisibleArea) {
  const QRect fullHd(0, 0, 1920, 1050);
  const QRect laptop(0, 23, 1280, 777);       // a panel of 23 along the top
  const QRect rightScreen(1920, 0, 1600, 900);  // a second monitor to the right
  // Traces: at y 600 a 768 tall frame would reach 1368, past 1050, so y becomes 1050 - 768 = 282.
  // On the laptop, x 300 + 1100 passes 1280, so x becomes 180, the height 800 is cut to 777 and y
  // goes up to 23. On the right screen, x becomes 3520 - 1100 = 2420.
  const std::vector<ResizeCase> cases = {
      {"grows downwards from the same top edge", {100, 150, 420, 668}, {1100, 768}, fullHd,
       {100, 150, 1100, 768}},
      {"shrinks towards the same top-left corner", {200, 300, 1100, 768}, {420, 668}, fullHd,
       {200, 300, 420, 668}},
      {"limited to the visible height, moved up to its top", {300, 100, 420, 668}, {1100, 800},
       laptop, {180, 23, 1100, 777}},
      {"moved up when the bottom edge would pass the area", {600, 600, 420, 668}, {1100, 768},
       fullHd, {600, 282, 1100, 768}},
      {"moved right when left of the area", {-50, 10, 420, 668}, {420, 668}, fullHd,
       {0, 10, 420, 668}},
      {"moved down below a top panel", {40, 0, 420, 668}, {420, 668}, laptop,
       {40, 23, 420, 668}},
      {"wider than the area: limited and placed at its left edge", {500, 50, 420, 668},
       {2500, 600}, fullHd, {0, 50, 1920, 600}},
      {"on a screen that does not start at zero", {3300, 100, 420, 668}, {1100, 768},
       rightScreen, {2420, 100, 1100, 768}},
      {"no screen at all: neither limited nor moved", {-5000, 40, 420, 668}, {3000, 2000},
       std::nullopt, {-5000, 40, 3000, 2000}},
  };
  // The label is printed with any mismatch, so a failing row names itself.
  for (const auto& c : cases) {
    EXPECT_EQ(frameForSurface(c.current, c.frameSize, c.visible), c.expected) << c.label;
  }
}

}  // namespace
}  // namespace host
