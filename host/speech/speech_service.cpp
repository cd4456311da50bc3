#include "host/speech/speech_service.h"

#include <algorithm>
#include <coroutine>
#include <cstdlib>
#include <deque>
#include <functional>
#include <thread>
#include <utility>

#include <QSettings>

#include "engine/threads.h"
#include "engine/work_lane.h"
#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"
#include "host/linux/cancel_flag.h"
#include "host/linux/sphinx_decoder.h"
#include "host/speech/speech_transcription.h"
#include "host/speech/transcription_progress.h"

namespace host {

// Places for running recognisers, handed on in order of arrival.
class SphinxSpeech::Places {
 public:
  explicit Places(int count) : free_(count) {}

  struct Claim {
    Places& places;
    bool await_ready() {
      if (places.free_ == 0) return false;
      --places.free_;
      return true;
    }
    void await_suspend(std::coroutine_handle<> waiter) { places.waiting_.push_back(waiter); }
    void await_resume() const noexcept {}
  };

  // Gives the places back when destroyed.
  class Held {
   public:
    Held(std::shared_ptr<Places> places, int count) : places_(std::move(places)), count_(count) {}
    ~Held() {
      for (int i = 0; i < count_; ++i) places_->release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

   private:
    std::shared_ptr<Places> places_;
    int count_;
  };

  // One place, waiting in line for it.
  Claim claim() { return Claim{*this}; }
  // Every place that is free now, without waiting; how many.
  int claimFree() { return std::exchange(free_, 0); }

 private:
  void release() {
    if (waiting_.empty()) {
      ++free_;
      return;
    }
    // The place goes straight to the next in line, resumed from the main loop.
    const std::coroutine_handle<> next = waiting_.front();
    waiting_.pop_front();
    engine::postToMain([next] { next.resume(); });
  }

  int free_;
  std::deque<std::coroutine_handle<>> waiting_;
};

namespace {

// Transcriptions read files from outside; they have a share of the pool of their own.
const engine::WorkLane& speechLane() {
  static const engine::WorkLane lane;
  return lane;
}

}  // namespace

std::filesystem::path speechModelFolder() {
  if (const char* folder = std::getenv("BREVANTA_SPEECH_MODEL_DIR"); folder && *folder) {
    return folder;
  }
  const QString configured = QSettings().value(QStringLiteral("speech/modelFolder")).toString();
  if (!configured.isEmpty()) return configured.toStdString();
  return kDefaultSpeechModelFolder;
}

std::filesystem::path recogniserProgram() {
  constexpr const char* kName = "brevanta-recogniser";
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  const std::filesystem::path beside = folder / kName;
  if (std::filesystem::is_regular_file(beside, error)) return beside;
  return (folder / ".." / "lib" / "brevanta" / kName).lexically_normal();
}

int spareCores() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1); }

SphinxSpeech::SphinxSpeech(std::filesystem::path modelFolder, std::filesystem::path recogniser,
                           int recognisers)
    : modelFolder_(std::move(modelFolder)),
      recogniser_(std::move(recogniser)),
      places_(std::make_shared<Places>(std::max(1, recognisers))),
      ending_(std::make_shared<CancelFlag>()) {}

SphinxSpeech::~SphinxSpeech() { ending_->raise(); }

QCoro::Task<bool> SphinxSpeech::requestSpeechPermission() { co_return true; }

QCoro::Task<std::vector<WordTiming>> SphinxSpeech::transcribe(std::string path,
                                                              TranscriptionProgress onProgress) {
  const sphinx::Model model = sphinx::Model::inFolder(modelFolder_);
  if (!model.present()) {
    throw CaptureError(error_code::kSpeechUnavailable, std::string(messages::kSpeechUnavailable));
  }
  const std::shared_ptr<Places> places = places_;
  const std::shared_ptr<CancelFlag> ending = ending_;
  // The sound is read before a place is taken: a file that is slow to read, or cannot be
  // read, holds no recogniser that another transcription could use meanwhile.
  std::function<std::shared_ptr<const TakeSpeech>()> read = [path = std::move(path)] {
    return std::make_shared<const TakeSpeech>(readTakeSpeech(path));
  };
  const std::shared_ptr<const TakeSpeech> speech = co_await speechLane().onBackground(std::move(read));
  RecogniserSetup setup{recogniser_, model, 1};
  co_await places->claim();
  setup.processes += places->claimFree();
  // Given back when the recognition ends, whether it answers, fails or is cancelled.
  const Places::Held held(places, setup.processes);
  // Held here, on the main thread, until the words are in; the job only reaches it there.
  const auto progress = std::make_shared<const TranscriptionProgress>(std::move(onProgress));
  std::function<std::vector<WordTiming>()> hear = [speech, setup, ending,
                                                    heard = progressOnMain(progress)] {
    return recogniseWords(*speech, setup, *ending, heard);
  };
  co_return co_await speechLane().onBackground(std::move(hear));
}

}  // namespace host
