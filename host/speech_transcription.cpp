#include "host/speech_transcription.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <span>
#include <thread>

#include "host/speech_audio.h"
#include "host/speech_utterances.h"

namespace host {
namespace {

// The words of each utterance, placed in the take's timeline.
class UtteranceQueue {
 public:
  UtteranceQueue(const SpeechAudio& audio, std::vector<Utterance> utterances)
      : audio_(audio), utterances_(std::move(utterances)), order_(utterances_.size()),
        words_(utterances_.size()) {
    // Longest first, so that no recogniser is left with a long one at the end while the
    // others have finished.
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
      return length(utterances_[a]) > length(utterances_[b]);
    });
  }

  // Recognises utterances until none is left or one recogniser has failed. Any thread.
  void work(const sphinx::Model& model) {
    try {
      sphinx::Decoder decoder = sphinx::Decoder::open(model);
      for (std::size_t i = next_++; i < order_.size(); i = next_++) recognise(decoder, order_[i]);
    } catch (...) {
      next_ = utterances_.size();  // the others stop after their current utterance
      const std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
  }

  // After every worker has returned.
  std::vector<WordTiming> words() && {
    if (failure_) std::rethrow_exception(failure_);
    std::vector<WordTiming> all;
    for (std::vector<WordTiming>& some : words_) {
      all.insert(all.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
    }
    return all;
  }

  std::size_t size() const { return utterances_.size(); }

 private:
  void recognise(sphinx::Decoder& decoder, std::size_t index) {
    const Utterance& utterance = utterances_[index];
    const std::int64_t startMs =
        audio_.startMs + static_cast<std::int64_t>(utterance.begin) * 1000 / sphinx::kSampleRate;
    const std::span<const std::int16_t> samples =
        std::span(audio_.samples).subspan(utterance.begin, utterance.end - utterance.begin);
    for (sphinx::Word& word : decoder.recognise(samples)) {
      words_[index].push_back({std::move(word.text),
                               startMs + std::int64_t{word.startFrame} * sphinx::kFrameMs,
                               startMs + std::int64_t{word.endFrame} * sphinx::kFrameMs});
    }
  }

  static std::size_t length(const Utterance& utterance) { return utterance.end - utterance.begin; }

  const SpeechAudio& audio_;
  const std::vector<Utterance> utterances_;
  std::vector<std::size_t> order_;  // indexes of utterances_ in the order they are taken
  std::atomic<std::size_t> next_{0};  // the next place in order_
  std::vector<std::vector<WordTiming>> words_;  // one slot per utterance, each written by one worker
  std::mutex mutex_;
  std::exception_ptr failure_;  // guarded by mutex_
};

}  // namespace

std::vector<WordTiming> transcribeFile(const std::filesystem::path& path,
                                       const sphinx::Model& model, unsigned workers) {
  const SpeechAudio audio = readSpeechAudio(path);
  UtteranceQueue queue(audio, findUtterances(audio.samples, sphinx::kSampleRate));
  if (queue.size() == 0) return {};
  const std::size_t helpers = std::min<std::size_t>(std::max(1u, workers), queue.size()) - 1;
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < helpers; ++i) threads.emplace_back([&] { queue.work(model); });
    queue.work(model);
  }
  return std::move(queue).words();
}

}  // namespace host
