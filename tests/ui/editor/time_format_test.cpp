/*
 * Table-driven check of the text tc gives for millisecond values, including minutes past the hour,
 * half a second and a negative value.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "ui/editor/time_format.h"

namespace {

TEST(TimeFormatTest, MinutesAndSecondsWithoutAnHourField) {
  const struct {
    std::int64_t ms;
    const char* text;
  } cases[] = {{0, "00:00"},          {59999, "00:59"},       {60000, "01:00"},
               {3723000, "62:03"},    {3723500, "62:03"},     {6000000, "100:00"},
               {-61000, "-1:59"}};
  // Each failure prints its input in milliseconds, so the failing case shows in the output.
  for (const auto& c : cases) EXPECT_EQ(ui::editor::tc(c.ms), c.text) << c.ms;
}

}  // namespace
