#pragma once

#include <cstdint>
#include <filesystem>

#include "host/media/composition.h"
#include "host/media/export_render.h"

// Writing a composition into a new MP4 by copying its picture frame by frame.
namespace host {

struct FrameCopyCount {
  std::int64_t copied = 0;   // frames of the output copied from the source
  std::int64_t encoded = 0;  // frames encoded anew
};

// Writes `composition` to `output` with the frames and timestamps of renderComposition
// (without a look): the picture copied wherever a decoder can start on a span's frames
// and encoded anew only before that (PictureCopy), the sound mixed and encoded in one
// pass (ExportSound). Throws std::runtime_error saying why when the picture cannot be
// copied so, and other errors when reading or writing fails; either way `output` may
// hold a partial file the caller removes. Blocking; any thread.
FrameCopyCount copyFramesOfComposition(const Composition& composition,
                                       const std::filesystem::path& output, IndexPlacement index);

}  // namespace host
