#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/capture_services.h"
#include "host/linux/sphinx_decoder.h"

// On-device speech recognition of takes with pocketsphinx.
namespace host {

inline constexpr const char* kDefaultSpeechModelFolder = "/usr/share/pocketsphinx/model/en-us";

// The folder of the speech model: the environment's BREVANTA_SPEECH_MODEL_DIR when set,
// else the setting "speech/modelFolder", else Debian's folder. Main thread only.
std::filesystem::path speechModelFolder();

// The words spoken in the file at `path`, in order, with their times in the file's own
// timeline in whole milliseconds. The sound is cut into utterances at its silences and
// each is recognised on its own. Blocking; any thread. Throws ff::Error when the file
// cannot be read, CaptureError when it has no audio or the recogniser fails.
std::vector<WordTiming> transcribeFile(const std::filesystem::path& path,
                                       const sphinx::Model& model);

// Main thread only. Runs at most kMaxRunning transcriptions at once on the background
// pool; later ones wait for a place, in the order they came.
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
