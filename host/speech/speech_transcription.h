#pragma once

#include <filesystem>
#include <vector>

#include "host/contract/capture_services.h"
#include "host/speech/parallel_recognition.h"
#include "host/speech/speech_audio.h"
#include "host/speech/speech_utterances.h"

// Turning a take's sound into timed words.
namespace host {

class CancelFlag;

// A recognised word is kept when the recogniser's voice activity detection hears speech
// in at least this share of its frames. Steady tones, hum and noise soon count as
// background, and the words the recogniser makes of them lie mostly there.
inline constexpr double kMinVoicedShare = 0.5;

// A take's sound, cut into utterances at its silences.
struct TakeSpeech {
  SpeechAudio audio;
  std::vector<Utterance> utterances;
};

// Reads the sound of the file at `path` and finds its utterances. Blocking; any thread.
// Throws ff::Error when the file cannot be read, CaptureError when it has no audio.
TakeSpeech readTakeSpeech(const std::filesystem::path& path);

// The words spoken in `speech`, in order, with their times in the take's own timeline in
// whole milliseconds. `setup`'s recognisers hear the utterances side by side; words heard
// in too little voice (kMinVoicedShare) are left out. `onHeard` is told on this thread how
// much of the speech has been heard. Blocking; any thread. Throws CaptureError when the
// recogniser fails or `cancel` is raised.
std::vector<WordTiming> recogniseWords(const TakeSpeech& speech, const RecogniserSetup& setup,
                                       const CancelFlag& cancel, const HeardShare& onHeard = {});

// readTakeSpeech, then recogniseWords.
std::vector<WordTiming> transcribeFile(const std::filesystem::path& path,
                                       const RecogniserSetup& setup, const CancelFlag& cancel,
                                       const HeardShare& onHeard = {});

}  // namespace host
