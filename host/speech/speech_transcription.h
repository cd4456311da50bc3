#pragma once

#include <filesystem>
#include <vector>

#include "host/contract/capture_services.h"
#include "host/linux/sphinx_decoder.h"

// Turning a take's sound into timed words.
namespace host {

// The words spoken in the file at `path`, in order, with their times in the file's own
// timeline in whole milliseconds. The sound is cut into utterances at its silences and
// each is recognised on its own. Blocking; any thread. Throws ff::Error when the file
// cannot be read, CaptureError when it has no audio or the recogniser fails.
std::vector<WordTiming> transcribeFile(const std::filesystem::path& path,
                                       const sphinx::Model& model);

}  // namespace host
