#pragma once

#include <filesystem>

// Takes as this recorder writes them, made from generated media, so that tests and
// benchmarks work on the encoder settings of real recordings.
namespace media_fixtures {

// Writes the picture (yuv420p at a constant whole frame rate) and the sound of `source`
// through the recorder's part writer, then settles the part into `take` as a stopped
// one-part recording is settled. Returns `take`. Throws when `source` cannot be read.
std::filesystem::path recordLike(const std::filesystem::path& source, const std::filesystem::path& take);

}  // namespace media_fixtures
