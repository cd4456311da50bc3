#pragma once

#include <filesystem>
#include <optional>

#include "host/composition.h"
#include "host/export_look.h"

// Rendering a composition into a new MP4 by decoding and re-encoding it.
namespace host {

// The encoder settings of every re-encoded export; the benchmarks run the command line
// with the same ones.
inline constexpr const char* kExportH264Preset = "veryfast";
inline constexpr int kExportH264Crf = 18;
inline constexpr int kExportAacBitRate = 160000;
inline constexpr const char* kExportMuxerOptions = "movflags=+faststart";

// Writes `composition` to `output` as H.264 (the first video track, with `look` drawn
// when given) and AAC (every audio track mixed). Decoding, the look and encoding run on
// separate threads. Throws on failure, leaving a partial file the caller removes.
// Blocking; any thread.
void renderComposition(const Composition& composition, const std::optional<Look>& look,
                       const std::filesystem::path& output);

}  // namespace host
