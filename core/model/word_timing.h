#pragma once

#include <cstdint>
#include <string>

namespace core {

// One recognised word, positions in the take's own media in milliseconds.
struct WordTiming {
  std::int64_t startMs = 0;
  std::int64_t endMs = 0;
  std::string text;
  bool operator==(const WordTiming&) const = default;
};

}  // namespace core
