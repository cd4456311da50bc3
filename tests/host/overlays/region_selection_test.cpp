// The dragged rectangle of the region picker and the answer made from it.
#include <array>
#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "host/overlays/region_selection.h"

namespace host {
namespace {

// Turns an optional region into an array of its five fields, or null, so that two regions compare
// field by field.
std::optional<std::array<std::int64_t, 5>> fields(const std::optional<PickedRegion>& region) {
  if (!region) return std::nullopt;
  return std::array{region->displayId, region->x, region->y, region->w, region->h};
}

TEST(RegionSelection, DragsInEveryDirectionAnswerTheSpannedRectangle) {
  struct Case {
    const char* name;
    QPointF from, to;
    std::optional<PickedRegion> answer;
  };
  // The display id 7 passes through unchanged. A region needs at least 40 in each direction. In
  // the last case the width is 111.6 − 10.7 = 100.9, which truncates to 100, not the 111 − 10 =
  // 101 that truncated corners would give.
  const Case cases[] = {
      {"down right", {100, 200}, {500, 500}, PickedRegion{7, 100, 200, 400, 300}},
      {"up left", {500, 500}, {100, 200}, PickedRegion{7, 100, 200, 400, 300}},
      {"up right", {100, 500}, {500, 200}, PickedRegion{7, 100, 200, 400, 300}},
      {"exactly 40 x 40", {10, 10}, {50, 50}, PickedRegion{7, 10, 10, 40, 40}},
      {"39 wide", {100, 200}, {139, 500}, std::nullopt},
      {"39 high", {100, 200}, {500, 239}, std::nullopt},
      {"a click", {100, 200}, {100, 200}, std::nullopt},
      {"fractions truncated", {10.7, 829.1}, {111.6, 879.6}, PickedRegion{7, 10, 829, 100, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegionSelection selection;
    selection.begin(c.from);
    // The drag passes through the midpoint, and the rectangle is spanned to the last point only.
    selection.drag((c.from + c.to) / 2);
    selection.drag(c.to);
    EXPECT_EQ(fields(pickedRegion(selection.end(), 7)), fields(c.answer));
    EXPECT_FALSE(selection.rect()) << "the selection is empty after its end";
  }
}

TEST(RegionSelection, ADragWithoutABeginSelectsNothing) {
  RegionSelection selection;
  selection.drag({100, 100});
  EXPECT_FALSE(selection.rect());
  // Without a begin, end answers nothing, and pickedRegion answers nothing for no rectangle.
  EXPECT_FALSE(selection.end());
  EXPECT_FALSE(pickedRegion(std::nullopt, 7));
}

}  // namespace
}  // namespace host
