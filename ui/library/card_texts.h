#pragma once

#include <chrono>
#include <cstdint>

#include <QString>

namespace ui {
class AppLocalizations;
}

// The texts of a library card's meta line, as pure functions.
namespace ui::library::detail {

// A length as whole minutes and two-digit seconds, truncated: 0 ms "0:00", 65 000 ms
// "1:05", 3 725 000 ms "62:05" (the minutes are never wrapped into hours).
QString fmt(std::int64_t milliseconds);

// How long before `now` the moment `time` was, in whole units truncated: under an hour
// "30m ago", under a day "5h ago", under two days "yesterday", else the local date of `time`
// as year-month-day ("2026-03-07"). A time after `now` counts as now.
QString when(std::chrono::system_clock::time_point time, std::chrono::system_clock::time_point now,
             const AppLocalizations& texts);

}  // namespace ui::library::detail
