#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "host/media/composition.h"
#include "host/media/export_look.h"

// Export of cuts and joining of recording parts. Every call is blocking and may run on
// any thread; calls share nothing. Failures throw (CaptureError, ff::Error,
// base::FileError); what() is the readable text for the reply.
namespace host::Exporter {

// The spans of a cut laid end to end (see Composition::build).
Composition buildComposition(const std::filesystem::path& source, const std::vector<Span>& spans);

// Renders the cut into `output` through the temporary file temporaryPathFor(output).
// With a look (and a picture to draw it on) the cut is re-encoded with the look;
// without one its samples are copied when that is exact, else its picture is copied from
// each span's first keyframe on (the frames before are encoded anew) and its sound
// encoded, else the whole cut is re-encoded; the way taken is logged. The
// temporary file is removed before each attempt and after a failure; an earlier file at
// `output` is replaced only once the new one is complete, and kept on failure.
// (`export` itself is a reserved word.)
void exportCut(const std::filesystem::path& source, const std::vector<Span>& spans,
               const std::filesystem::path& output, const std::optional<Look>& look);

// Joins whole files in order into `target`: stream copy, or a re-encode when the parts'
// parameters differ. Written to a temporary file beside `target` and renamed over it; the
// parts are never modified. A part that cannot be read fails before `target` is touched.
void concat(const std::vector<std::filesystem::path>& parts, const std::filesystem::path& target);

// "." + the output's file name + ".part", in the output's folder.
std::filesystem::path temporaryPathFor(const std::filesystem::path& output);

}  // namespace host::Exporter
