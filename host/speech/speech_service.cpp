#include "host/speech/speech_service.h"

#include <coroutine>
#include <cstdlib>
#include <deque>
#include <functional>

#include <QSettings>

#include "engine/threads.h"
#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"
#include "host/linux/sphinx_decoder.h"
#include "host/speech/speech_transcription.h"

namespace host {

// Places for running transcriptions, handed on in order of arrival.
class SphinxSpeech::Places {
 public:
  struct Claim {
    Places& places;
    bool await_ready() {
      if (places.taken_ >= kMaxRunning) return false;
      ++places.taken_;
      return true;
    }
    void await_suspend(std::coroutine_handle<> waiter) { places.waiting_.push_back(waiter); }
    void await_resume() const noexcept {}
  };

  // Gives the place back when destroyed.
  class Held {
   public:
    explicit Held(std::shared_ptr<Places> places) : places_(std::move(places)) {}
    ~Held() { places_->release(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

   private:
    std::shared_ptr<Places> places_;
  };

  Claim claim() { return Claim{*this}; }

 private:
  void release() {
    if (waiting_.empty()) {
      --taken_;
      return;
    }
    // The place goes straight to the next in line, resumed from the main loop.
    const std::coroutine_handle<> next = waiting_.front();
    waiting_.pop_front();
    engine::postToMain([next] { next.resume(); });
  }

  int taken_ = 0;
  std::deque<std::coroutine_handle<>> waiting_;
};

std::filesystem::path speechModelFolder() {
  if (const char* folder = std::getenv("BREVANTA_SPEECH_MODEL_DIR"); folder && *folder) {
    return folder;
  }
  const QString configured = QSettings().value(QStringLiteral("speech/modelFolder")).toString();
  if (!configured.isEmpty()) return configured.toStdString();
  return kDefaultSpeechModelFolder;
}

SphinxSpeech::SphinxSpeech(std::filesystem::path modelFolder)
    : modelFolder_(std::move(modelFolder)), places_(std::make_shared<Places>()) {}

SphinxSpeech::~SphinxSpeech() = default;

QCoro::Task<bool> SphinxSpeech::requestSpeechPermission() { co_return true; }

QCoro::Task<std::vector<WordTiming>> SphinxSpeech::transcribe(std::string path) {
  const sphinx::Model model = sphinx::Model::inFolder(modelFolder_);
  if (!model.present()) {
    throw CaptureError(error_code::kSpeechUnavailable, std::string(messages::kSpeechUnavailable));
  }
  const std::shared_ptr<Places> places = places_;
  co_await places->claim();
  const Places::Held held(places);
  std::function<std::vector<WordTiming>()> job = [path = std::move(path), model] {
    return transcribeFile(path, model);
  };
  co_return co_await engine::onBackground(std::move(job));
}

}  // namespace host
