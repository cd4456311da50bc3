/*
 * Names a new take after the local time its recording starts and, when that name is already in
 * use, adds a number to it. The number comes from base::firstFreeName, which gets the candidate
 * builder and isTaken as its test.
 */
#include "core/recorder/take_name.h"

#include <time.h>

#include <cstdio>

#include "base/files.h"
#include "core/model/sidecar_editor.h"

namespace core {

namespace {

// Every file a take of this name has or will have while it is being recorded.
bool isTaken(const std::string& stem) {
  // Each name is checked without its extension. A leftover first part file with no media beside it
  // also blocks the name, so a take whose recording never finished is not overwritten.
  return base::fileExists(stem + ".mp4") ||
         base::fileExists(stem + std::string(kSidecarSuffix)) ||
         base::fileExists(stem + ".recording-part-0.mp4");
}

}  // namespace

std::string takeBaseName(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[80];
  // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
  std::snprintf(text, sizeof text, "Brevanta %d-%02d-%02d at %02d.%02d.%02d",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                local.tm_min, local.tm_sec);
  return text;
}

std::string newTakePath(const std::string& folder, std::chrono::system_clock::time_point time) {
  const std::string stem = folder + "/" + takeBaseName(time);
  const auto candidate = [&](int number) {
    // Number 1 is the bare stem and 2 gives "stem (2)"; ".mp4" is added only after a free stem is
    // chosen.
    return number == 1 ? stem : stem + " (" + std::to_string(number) + ")";
  };
  return base::firstFreeName(candidate, isTaken) + ".mp4";
}

}  // namespace core
