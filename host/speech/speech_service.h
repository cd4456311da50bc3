#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/contract/capture_services.h"

// On-device speech recognition of takes with pocketsphinx.
namespace host {

class CancelFlag;

inline constexpr const char* kDefaultSpeechModelFolder = "/usr/share/pocketsphinx/model/en-us";

// The folder of the speech model: the environment's BREVANTA_SPEECH_MODEL_DIR when set,
// else the setting "speech/modelFolder", else Debian's folder. Main thread only.
std::filesystem::path speechModelFolder();

// The brevanta-recogniser program: beside the running program, else in its
// ../lib/brevanta folder.
std::filesystem::path recogniserProgram();

// How many recognisers may run at once: one per core but the one the main loop needs,
// at least one.
int spareCores();

// Main thread only. Each transcription runs on the background pool and has its
// utterances heard by recogniser processes side by side, at most `recognisers` of them
// across all transcriptions: it waits in line for a first one, in the order the
// transcriptions came, then takes every other one that is free. Destroying the service
// ends the recognisers of the transcriptions under way, which then fail.
class SphinxSpeech final : public SpeechService {
 public:
  SphinxSpeech(std::filesystem::path modelFolder, std::filesystem::path recogniser,
               int recognisers);
  ~SphinxSpeech() override;

  // True: recognition runs on this computer and needs no one's leave.
  QCoro::Task<bool> requestSpeechPermission() override;
  // Throws CaptureError "speech_unavailable" at once when the model is missing.
  QCoro::Task<std::vector<WordTiming>> transcribe(std::string path,
                                                  TranscriptionProgress onProgress) override;

 private:
  class Places;

  // Immutable after construction.
  std::filesystem::path modelFolder_;
  std::filesystem::path recogniser_;
  // Main thread only; shared with the transcriptions under way, which may outlive us.
  std::shared_ptr<Places> places_;
  std::shared_ptr<CancelFlag> ending_;  // raised when we go
};

}  // namespace host
