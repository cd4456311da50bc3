#pragma once

#include <string_view>

namespace base {

// The debug log (standard error); the program keeps no other log.
void debugLog(std::string_view line);

}  // namespace base
