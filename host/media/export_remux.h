#pragma once

#include <filesystem>

#include "host/media/export_render.h"

// Rewriting one media file into a new MP4 container, its samples untouched.
namespace host {

// Copies every video and audio packet of `input`, as it is, into `output` (a regular MP4
// with one index, placed by `index`). Exact whatever the file's cuts and lengths, since
// nothing is cut. Throws when reading or writing fails, leaving a partial file the caller
// removes. Blocking; any thread.
void remuxFile(const std::filesystem::path& input, const std::filesystem::path& output,
               IndexPlacement index);

}  // namespace host
