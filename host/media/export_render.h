#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/media/composition.h"
#include "host/media/export_look.h"

// Rendering a composition into a new MP4 by decoding and re-encoding it.
namespace host {

// The picture encoder's settings of every re-encoded export; the benchmarks run the
// command line with the same ones.
inline constexpr const char* kExportH264Preset = "veryfast";
inline constexpr int kExportH264Crf = 18;

// Where the MP4 index goes: at the front for files that are shared and streamed (one more
// pass over the file), at the end for takes played from the disk.
enum class IndexPlacement { front, end };
std::string muxerOptions(IndexPlacement index);

// Writes `composition` to `output` as H.264 (the first video track, with `look` drawn
// when given) and AAC (every audio track mixed). Decoding, the look and encoding run on
// separate threads. Throws on failure, leaving a partial file the caller removes.
// Blocking; any thread.
void renderComposition(const Composition& composition, const std::optional<Look>& look,
                       const std::filesystem::path& output, IndexPlacement index);

}  // namespace host
