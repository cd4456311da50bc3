/*
 * Tests three palette text helpers: fmt for the elapsed recording time, abbreviateHome for showing
 * the save folder, and sourceLabel for a capture source's name.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "core/channels/capture_channel.h"
#include "ui/palette/palette_texts.h"

namespace {

using namespace std::chrono_literals;
using ui::palette::detail::abbreviateHome;
using ui::palette::detail::fmt;
using ui::palette::detail::sourceLabel;

// Minutes and seconds are each at least two digits. Minutes never roll into hours and grow past
// two digits, so 6000 s is 100:00. The cases also show that 59999 ms truncates to 00:59 rather
// than rounding up.
TEST(PaletteTextsTest, ElapsedTimeCountsWholeMinutesPastTheHour) {
  const struct {
    std::chrono::milliseconds elapsed;
    const char* text;
  } cases[] = {{0ms, "00:00"}, {75s, "01:15"}, {3725s, "62:05"}, {6000s, "100:00"},
               {59999ms, "00:59"}};
  for (const auto& c : cases) EXPECT_EQ(fmt(c.elapsed), c.text) << c.elapsed.count();
}

// Only a leading home prefix becomes a tilde, and only once. A later repeat of the home path stays
// as written, and a folder outside home is unchanged.
TEST(PaletteTextsTest, TheHomeFolderBecomesATildeOnce) {
  const struct {
    const char* folder;
    std::optional<QString> home;
    const char* shown;
  } cases[] = {
      {"/home/me/Videos/Brevanta", "/home/me", "~/Videos/Brevanta"},
      {"/home/me/home/me/Brevanta", "/home/me", "~/home/me/Brevanta"},
      {"/srv/takes", "/home/me", "/srv/takes"},
      {"/home/me/Videos/Brevanta", std::nullopt, "/home/me/Videos/Brevanta"},
      {"./Videos/Brevanta", QString(), "./Videos/Brevanta"},
  };
  // When home is absent or empty, the folder is shown unchanged.
  for (const auto& c : cases) EXPECT_EQ(abbreviateHome(c.folder, c.home), c.shown) << c.folder;
}

// An empty label shows as a dash, and any other label is shown as given.
TEST(PaletteTextsTest, ASourceWithoutALabelIsADash) {
  EXPECT_EQ(sourceLabel(core::CaptureSource{.label = ""}), "—");
  EXPECT_EQ(sourceLabel(core::CaptureSource{.label = "Mail"}), "Mail");
}

}  // namespace
