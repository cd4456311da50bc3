#pragma once

#include <filesystem>

#include "host/media/composition.h"
#include "host/media/export_render.h"

// Writing a composition into a new MP4 by copying its compressed samples.
namespace host {

// Copies `composition` to `output` without decoding when the copy is exact: every span
// has every track, each track's segments share their codec parameters, video spans start
// (and end, unless the stream ends first) on keyframes, audio spans start and end on
// packet boundaries. Each span's samples are re-timed to its place on the timeline; the
// encoder-delay packets of spans after the first are left out so joins do not drift.
// Returns false when the copy would not be exact, judged from the packets at the spans'
// ends before anything is written (`output` is then left alone; should a cut still turn
// out inexact while copying, it holds a partial file the caller removes). Throws when
// reading or writing fails. Blocking; any thread.
bool copyComposition(const Composition& composition, const std::filesystem::path& output,
                     IndexPlacement index);

}  // namespace host
