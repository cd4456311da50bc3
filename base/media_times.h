#pragma once

#include <cstdint>

namespace base {

// The longest stretch of media either side handles, in milliseconds (about two years):
// far beyond any take, and small enough that a cut's sum of such spans, and each of them
// in microseconds or in samples, stays well inside 64 bits. Times from outside (a project
// file, a channel call) are held to it before anything adds or scales them.
inline constexpr std::int64_t kLongestMediaMs = std::int64_t{1} << 36;

}  // namespace base
