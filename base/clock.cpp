/*
 * Supplies the real time sources behind the Clock interface and formats a wall-clock time point as
 * a UTC ISO-8601 stamp. systemClock hands out one shared instance, and isoUtcStamp cuts the time
 * to microseconds before splitting it into date, time of day and fraction.
 */
#include "base/clock.h"

#include <cstdio>
#include <cstdlib>

namespace base {

namespace {

class SystemClock final : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override {
    return std::chrono::system_clock::now();
  }
  std::chrono::steady_clock::time_point monotonicNow() const override {
    return std::chrono::steady_clock::now();
  }
};

}  // namespace

const Clock& systemClock() {
  // A function-local static is built once, on the first call, and lives until the program ends, so
  // every caller gets the same lasting reference.
  static const SystemClock clock;
  return clock;
}

std::string isoUtcStamp(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  // floor rounds toward the past, so a time before the epoch still gives a time of day that is not
  // negative: one microsecond before it becomes 1969-12-31, 23:59:59.999999.
  const auto micros = floor<microseconds>(time);
  const auto day = floor<days>(micros);
  const year_month_day date(day);
  const hh_mm_ss clockTime(micros - day);
  const long long fraction = clockTime.subseconds().count();

  const int year = static_cast<int>(date.year());
  char yearText[16];
  // Years 0 to 9999 take four digits; others get a sign and six digits, so 12345 gives "+012345"
  // and -5 gives "-000005".
  if (year >= 0 && year <= 9999) {
    std::snprintf(yearText, sizeof yearText, "%04d", year);
  } else {
    std::snprintf(yearText, sizeof yearText, "%c%06d", year < 0 ? '-' : '+', std::abs(year));
  }
  char fractionText[8];
  // The fraction is in microseconds: 123000 prints "123", 123456 prints "123456", and 0 prints
  // "000".
  if (fraction % 1000 == 0) {
    std::snprintf(fractionText, sizeof fractionText, "%03lld", fraction / 1000);
  } else {
    std::snprintf(fractionText, sizeof fractionText, "%06lld", fraction);
  }
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%s-%02u-%02uT%02d:%02d:%02lld.%sZ", yearText,
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clockTime.hours().count()),
                static_cast<int>(clockTime.minutes().count()),
                static_cast<long long>(clockTime.seconds().count()), fractionText);
  return stamp;
}

}  // namespace base
