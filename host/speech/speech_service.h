#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/contract/capture_services.h"

// On-device speech recognition of takes with pocketsphinx.
namespace host {

inline constexpr const char* kDefaultSpeechModelFolder = "/usr/share/pocketsphinx/model/en-us";

// The folder of the speech model: the environment's BREVANTA_SPEECH_MODEL_DIR when set,
// else the setting "speech/modelFolder", else Debian's folder. Main thread only.
std::filesystem::path speechModelFolder();

// Main thread only. Runs at most kMaxRunning transcriptions at once on the background
// pool, later ones waiting for a place in the order they came; their recognisers take
// turns utterance by utterance.
class SphinxSpeech final : public SpeechService {
 public:
  static constexpr int kMaxRunning = 2;

  explicit SphinxSpeech(std::filesystem::path modelFolder);
  ~SphinxSpeech() override;

  // True: recognition runs on this computer and needs no one's leave.
  QCoro::Task<bool> requestSpeechPermission() override;
  // Throws CaptureError "speech_unavailable" at once when the model is missing.
  QCoro::Task<std::vector<WordTiming>> transcribe(std::string path) override;

 private:
  class Places;

  std::filesystem::path modelFolder_;
  // Main thread only; shared with the transcriptions under way, which may outlive us.
  std::shared_ptr<Places> places_;
};

}  // namespace host
