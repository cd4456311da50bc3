#include "host/linux/sphinx_decoder.h"

#include <algorithm>
#include <mutex>

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/err.h>
#include <sphinxbase/fe.h>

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

[[noreturn]] void failRecognition() {
  throw CaptureError(std::string(messages::kSpeechRecognitionFailed));
}

[[noreturn]] void failUnavailable() {
  throw CaptureError(error_code::kSpeechUnavailable, std::string(messages::kSpeechUnavailable));
}

struct FreeFrontEnd {
  void operator()(fe_t* frontEnd) const noexcept { fe_free(frontEnd); }
};
struct FreeConfig {
  void operator()(cmd_ln_t* config) const noexcept { cmd_ln_free_r(config); }
};
struct FreeRows {
  void operator()(mfcc_t** rows) const noexcept { ckd_free_2d(rows); }
};

// The model's own front end with silence removal on, which is what makes it run its
// voice activity detection.
std::unique_ptr<fe_t, FreeFrontEnd> openVoiceDetector(const Model& model) {
  const std::lock_guard lock(libraryLock());
  silenceLibraryLog();
  std::unique_ptr<cmd_ln_t, FreeConfig> config(
      cmd_ln_init(nullptr, ps_args(), TRUE, "-remove_silence", "yes", nullptr));
  const std::string featureParameters = (model.acoustic / "feat.params").string();
  if (!config || !cmd_ln_parse_file_r(config.get(), ps_args(), featureParameters.c_str(), FALSE)) {
    failUnavailable();
  }
  std::unique_ptr<fe_t, FreeFrontEnd> detector(fe_init_auto_r(config.get()));
  if (!detector) failUnavailable();
  return detector;
}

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
  if (config == nullptr) failUnavailable();
  std::unique_ptr<ps_decoder_s, FreeDecoder> decoder(ps_init(config));
  cmd_ln_free_r(config);  // the decoder holds its own reference
  if (!decoder) failUnavailable();
  return Decoder(std::move(decoder));
}

std::vector<Word> Decoder::recognise(std::span<const std::int16_t> samples) {
  const std::lock_guard lock(libraryLock());
  ps_decoder_t* ps = decoder_.get();
  // A new stream forgets the noise level learnt from earlier utterances, which would
  // otherwise change this one's words with the order they came in.
  if (ps_start_stream(ps) < 0 || ps_start_utt(ps) < 0) failRecognition();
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

std::vector<bool> voicedFrames(std::span<const std::int16_t> samples, const Model& model) {
  const std::unique_ptr<fe_t, FreeFrontEnd> detector = openVoiceDetector(model);
  int shift = 0;
  int window = 0;
  fe_get_input_size(detector.get(), &shift, &window);
  // Room for the frames the detector holds back and releases when speech starts
  // ("-vad_prespeech", 20 by default) besides the one frame a step adds.
  constexpr int kMostFramesPerStep = 64;
  const std::unique_ptr<mfcc_t*, FreeRows> features(static_cast<mfcc_t**>(
      ckd_calloc_2d(kMostFramesPerStep, fe_get_output_size(detector.get()), sizeof(mfcc_t))));

  const std::size_t frames = (samples.size() + kFrameSamples - 1) / kFrameSamples;
  std::vector<bool> voiced(frames, false);
  fe_start_stream(detector.get());
  fe_start_utt(detector.get());
  // The detector passes on only the frames it counts as speech, the latest ones heard. It
  // declares speech some frames after the speech began and then passes on the frames it
  // held back; reading its state frame by frame instead would lose the onset of every
  // utterance, and with it short first words.
  std::size_t heard = 0;
  for (std::size_t fed = 0; fed < samples.size();) {
    const std::int16_t* step = samples.data() + fed;
    std::size_t stepSize = std::min<std::size_t>(shift, samples.size() - fed);
    fed += stepSize;
    int32 produced = kMostFramesPerStep;
    if (fe_process_frames(detector.get(), &step, &stepSize, features.get(), &produced,
                          nullptr) < 0) {
      failRecognition();
    }
    heard = std::min(frames, fed < std::size_t(window) ? 0 : (fed - window) / shift + 1);
    const std::size_t passedOn = std::min(heard, static_cast<std::size_t>(produced));
    std::fill(voiced.begin() + static_cast<std::ptrdiff_t>(heard - passedOn),
              voiced.begin() + static_cast<std::ptrdiff_t>(heard), true);
  }
  // The frames whose window reaches past the end are judged as the last one heard.
  if (fe_get_vad_state(detector.get()) != 0) {
    std::fill(voiced.begin() + static_cast<std::ptrdiff_t>(heard), voiced.end(), true);
  }
  int32 last = 0;
  fe_end_utt(detector.get(), features.get()[0], &last);
  return voiced;
}

}  // namespace host::sphinx
