#include "host/linux/sphinx_decoder.h"

#include <mutex>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include "host/contract/capture_error.h"
#include "host/contract/capture_messages.h"

namespace host::sphinx {
namespace {

// The library logs to one process-wide stream; its own "-logfn" option swaps and closes
// that stream under a decoder of another thread, so logging is switched off once instead.
void silenceLibraryLog() {
  static std::once_flag once;
  std::call_once(once, [] { err_set_logfp(nullptr); });
}

// Decoders of this library version share state: run side by side they corrupt the C
// library's list of open files while loading and change each other's results. Every call
// into it therefore takes this one lock.
std::mutex& libraryLock() {
  static std::mutex lock;
  return lock;
}

void failRecognition() { throw CaptureError(std::string(messages::kSpeechRecognitionFailed)); }

}  // namespace

Model Model::inFolder(const std::filesystem::path& folder) {
  return {folder / "en-us", folder / "en-us.lm.bin", folder / "cmudict-en-us.dict"};
}

bool Model::present() const {
  std::error_code error;
  return std::filesystem::is_directory(acoustic, error) &&
         std::filesystem::is_regular_file(acoustic / "mdef", error) &&
         std::filesystem::is_regular_file(language, error) &&
         std::filesystem::is_regular_file(dictionary, error);
}

std::optional<std::string> spokenWord(std::string_view token) {
  if (token.empty() || token.front() == '<' || token.front() == '[') return std::nullopt;
  if (token.back() == ')') {
    if (const auto open = token.rfind('('); open != std::string_view::npos && open > 0) {
      token = token.substr(0, open);
    }
  }
  return std::string(token);
}

void Decoder::FreeDecoder::operator()(ps_decoder_s* decoder) const noexcept {
  const std::lock_guard lock(libraryLock());
  ps_free(decoder);
}

Decoder::Decoder(std::unique_ptr<ps_decoder_s, FreeDecoder> decoder)
    : decoder_(std::move(decoder)) {}
Decoder::Decoder(Decoder&&) noexcept = default;
Decoder& Decoder::operator=(Decoder&&) noexcept = default;
Decoder::~Decoder() = default;

Decoder Decoder::open(const Model& model) {
  const std::lock_guard lock(libraryLock());
  silenceLibraryLog();
  // Silence is kept in the features, so that frame numbers count time from the start of
  // the utterance; utterances are cut at silences before they get here.
  cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE,  //
                                 "-hmm", model.acoustic.c_str(),      //
                                 "-lm", model.language.c_str(),       //
                                 "-dict", model.dictionary.c_str(),   //
                                 "-remove_silence", "no", nullptr);
  if (config == nullptr) throw CaptureError(error_code::kSpeechUnavailable, std::string(messages::kSpeechUnavailable));
  std::unique_ptr<ps_decoder_s, FreeDecoder> decoder(ps_init(config));
  cmd_ln_free_r(config);  // the decoder holds its own reference
  if (!decoder) throw CaptureError(error_code::kSpeechUnavailable, std::string(messages::kSpeechUnavailable));
  return Decoder(std::move(decoder));
}

std::vector<Word> Decoder::recognise(std::span<const std::int16_t> samples) {
  const std::lock_guard lock(libraryLock());
  ps_decoder_t* ps = decoder_.get();
  if (ps_start_utt(ps) < 0) failRecognition();
  if (ps_process_raw(ps, samples.data(), samples.size(), FALSE, TRUE) < 0) {
    ps_end_utt(ps);
    failRecognition();
  }
  if (ps_end_utt(ps) < 0) failRecognition();
  std::vector<Word> words;
  for (ps_seg_t* segment = ps_seg_iter(ps); segment != nullptr; segment = ps_seg_next(segment)) {
    std::optional<std::string> text = spokenWord(ps_seg_word(segment));
    if (!text) continue;
    int first = 0;
    int last = 0;
    ps_seg_frames(segment, &first, &last);
    words.push_back({std::move(*text), first, last + 1});
  }
  return words;
}

}  // namespace host::sphinx
