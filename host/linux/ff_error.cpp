/*
 * Turns negative FFmpeg return codes into Error exceptions whose text joins the operation with
 * av_strerror's description. check is the call that callers wrap around FFmpeg calls, and
 * outOfRoom picks out disk-full codes.
 */
#include "host/linux/ff_error.h"

#include <cerrno>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include "base/strings.h"

namespace host::ff {

void logErrorsOnly() { av_log_set_level(AV_LOG_ERROR); }

std::string errorText(int code) {
  char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
  // A negative result means av_strerror has no description of its own for the code, so the text
  // falls back to the number.
  if (av_strerror(code, buffer, sizeof buffer) < 0) return "Unknown error " + std::to_string(code);
  return buffer;
}

Error::Error(std::string_view operation, int code)
    : std::runtime_error(base::withVisibleNuls(std::string(operation) + ": " + errorText(code))),
      code_(code) {}

// code_ stays 0, so outOfRoom is false for these.
Error::Error(const std::string& text) : std::runtime_error(base::withVisibleNuls(text)) {}

bool Error::outOfRoom() const { return code_ == AVERROR(ENOSPC) || code_ == AVERROR(EDQUOT); }

int check(int code, std::string_view operation) {
  if (code < 0) throw Error(operation, code);
  return code;
}

}  // namespace host::ff
