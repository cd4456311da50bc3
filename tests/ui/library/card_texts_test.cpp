/*
 * Tests the library card's two text helpers. fmt writes a length in milliseconds as whole minutes
 * and two-digit seconds. when writes how long ago a take was saved, using the given catalogue's
 * language and the passed-in present moment.
 */
#include <chrono>
#include <cstdint>

#include <QDateTime>
#include <gtest/gtest.h>

#include "ui/l10n/app_localizations.h"
#include "ui/library/card_texts.h"

namespace {

using namespace std::chrono;
using ui::library::detail::fmt;
using ui::library::detail::when;

// The sub-second remainder is dropped, so 999 ms gives 0:00. Minutes never roll into hours:
// 3725000 ms is 62 minutes and 5 seconds, giving 62:05.
TEST(CardTextsTest, LengthsAreWholeMinutesAndTwoDigitSeconds) {
  const struct {
    std::int64_t ms;
    const char* text;
  } cases[] = {{0, "0:00"}, {999, "0:00"}, {65000, "1:05"}, {3725000, "62:05"}};
  for (const auto& c : cases) EXPECT_EQ(fmt(c.ms), c.text) << c.ms;
}

// The cases step from minutes to hours to yesterday to a date. Each value truncates, so 59m59s
// still reads 59m and 23h59m reads 23h. An age set back into the future reads as zero minutes.
TEST(CardTextsTest, HowLongAgoTruncatesToWholeUnits) {
  // Noon local time, so that "three days ago" is a date whatever the time zone.
  const system_clock::time_point now{milliseconds(
      QDateTime(QDate(2026, 3, 10), QTime(12, 0)).toMSecsSinceEpoch())};
  const struct {
    system_clock::duration ago;
    const char* en;
    const char* de;
  } cases[] = {
      {minutes(30), "30m ago", "vor 30 Min."},
      {minutes(59) + seconds(59), "59m ago", "vor 59 Min."},
      {hours(5), "5h ago", "vor 5 Std."},
      {hours(23) + minutes(59), "23h ago", "vor 23 Std."},
      {hours(30), "yesterday", "gestern"},
      {hours(47) + minutes(59), "yesterday", "gestern"},
      {hours(72), "2026-03-07", "2026-03-07"},
      // A clock set back since the take was saved.
      {-hours(5), "0m ago", "vor 0 Min."},
  };
  // Both catalogues are checked on the same moments, so only the wording may differ between them.
  // The date form is the same in both.
  const ui::AppLocalizations english = ui::lookupAppLocalizations("en");
  const ui::AppLocalizations german = ui::lookupAppLocalizations("de");
  for (const auto& c : cases) {
    EXPECT_EQ(when(now - c.ago, now, english), c.en) << c.en;
    EXPECT_EQ(when(now - c.ago, now, german), c.de) << c.de;
  }
}

}  // namespace
