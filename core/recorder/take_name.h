#pragma once

#include <chrono>
#include <string>

// Names of new takes in the recordings folder.
namespace core {

// "Brevanta 2026-03-07 at 09.05.02" for a start at that local time (24-hour clock).
std::string takeBaseName(std::chrono::system_clock::time_point time);

// The media path of a take started at `time` in `folder`: "<folder>/<base name>.mp4", or
// with " (2)", " (3)", … before ".mp4" when a take of that name is already there (its
// media, its project file or the host's first recording part), so no take is overwritten.
std::string newTakePath(const std::string& folder, std::chrono::system_clock::time_point time);

}  // namespace core
