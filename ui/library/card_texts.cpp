/*
 * Builds the two time texts of a library card's meta line. One is a length in minutes and seconds.
 * The other is a moment relative to now: the relative phrases come from the localized texts, and
 * only the dated fallback is assembled here.
 */
#include "ui/library/card_texts.h"

#include <algorithm>

#include <QDateTime>

#include "base/numbers.h"
#include "ui/l10n/app_localizations.h"

namespace ui::library::detail {

namespace {

// Pads with leading zeros to at least two digits, so 5 gives "05" and 12 stays "12".
QString twoDigits(std::int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QChar('0')); }

}  // namespace

QString fmt(std::int64_t milliseconds) {
  const std::int64_t seconds = milliseconds / 1000;
  // For 65 000 ms the seconds are 65, giving "1" and "05".
  return QString::number(seconds / 60) + ':' + twoDigits(base::floorMod(seconds, 60));
}

QString when(std::chrono::system_clock::time_point time, std::chrono::system_clock::time_point now,
             const AppLocalizations& texts) {
  using namespace std::chrono;
  // A clock set back, or a file from a machine whose clock runs ahead, must not read as
  // "-300m ago".
  const auto ago = std::max(duration_cast<minutes>(now - time), minutes(0));
  const std::int64_t wholeHours = duration_cast<hours>(ago).count();
  // A time after now is clamped to zero minutes first, so it also lands here.
  if (wholeHours <= 0) return texts.minutesAgo(ago.count());
  if (wholeHours < 24) return texts.hoursAgo(wholeHours);
  if (wholeHours < 48) return texts.yesterdayLabel();
  const QDate date =
      QDateTime::fromMSecsSinceEpoch(duration_cast<milliseconds>(time.time_since_epoch()).count())
          .date();
  return QString::number(date.year()) + '-' + twoDigits(date.month()) + '-' +
         twoDigits(date.day());
}

}  // namespace ui::library::detail
