#pragma once

#include <string_view>

namespace base {

// The program's log is standard error; it keeps no other.

// Details for whoever debugs the program.
void debugLog(std::string_view line);
// What a user should learn without asking for details: a part of the program that could
// not start or stopped working.
void warningLog(std::string_view line);

}  // namespace base
