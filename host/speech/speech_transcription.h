#pragma once

#include <filesystem>
#include <vector>

#include "host/contract/capture_services.h"
#include "host/speech/parallel_recognition.h"

// Turning a take's sound into timed words.
namespace host {

class CancelFlag;

// A recognised word is kept when the recogniser's voice activity detection hears speech
// in at least this share of its frames. Steady tones, hum and noise soon count as
// background, and the words the recogniser makes of them lie mostly there.
inline constexpr double kMinVoicedShare = 0.5;

// The words spoken in the file at `path`, in order, with their times in the file's own
// timeline in whole milliseconds. The sound is cut into utterances at its silences and
// `setup`'s recognisers hear them side by side; words heard in too little voice
// (kMinVoicedShare) are left out. `onHeard` is told on this thread how much of the speech
// has been heard. Blocking; any thread. Throws ff::Error when the file cannot be read,
// CaptureError when it has no audio, the recogniser fails or `cancel` is raised.
std::vector<WordTiming> transcribeFile(const std::filesystem::path& path,
                                       const RecogniserSetup& setup, const CancelFlag& cancel,
                                       const HeardShare& onHeard = {});

}  // namespace host
