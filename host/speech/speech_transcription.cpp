/*
 * Turns a take's file into timed words in two stages. readTakeSpeech decodes the audio and splits
 * it into utterances. recogniseWords then has the recognisers hear those utterances, drops words
 * that the model's voice detection does not hear as speech, and places each word on the take's
 * timeline. Word times arrive in recogniser frames relative to their utterance and are shifted by
 * the utterance's start. The pieces of cut speech are merged through appendAcrossCut, so their
 * shared overlap is not counted twice.
 */
#include "host/speech/speech_transcription.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "host/speech/word_join.h"

namespace host {
namespace {

// Whether enough of the frames [first, last) are voiced; utterances start on a frame
// boundary, so a word's frames are frames of the whole take.
bool heardAsVoice(const std::vector<bool>& voiced, std::size_t first, std::size_t last) {
  // A word's frames may run past the end of the voice detection; those frames are dropped, and a
  // word with no frames left counts as unvoiced.
  last = std::min(last, voiced.size());
  if (first >= last) return false;
  const auto count = std::count(voiced.begin() + static_cast<std::ptrdiff_t>(first),
                                voiced.begin() + static_cast<std::ptrdiff_t>(last), true);
  // Example: frames 10 to 20 with 5 voiced gives 5 >= 0.5 × 10, so the word is kept; with 4 voiced
  // it would be dropped.
  return double(count) >= kMinVoicedShare * double(last - first);
}

}  // namespace

TakeSpeech readTakeSpeech(const std::filesystem::path& path) {
  TakeSpeech speech{readSpeechAudio(path), {}};
  speech.utterances = findUtterances(speech.audio.samples, sphinx::kSampleRate);
  return speech;
}

std::vector<WordTiming> recogniseWords(const TakeSpeech& speech, const RecogniserSetup& setup,
                                       const CancelFlag& cancel, const HeardShare& onHeard) {
  const SpeechAudio& audio = speech.audio;
  const std::vector<Utterance>& utterances = speech.utterances;
  std::vector<WordTiming> words;
  if (utterances.empty()) return words;
  const std::span<const std::int16_t> samples(audio.samples);
  std::vector<std::vector<sphinx::Word>> heard =
      recogniseSideBySide(samples, utterances, setup, cancel, onHeard);
  const std::vector<bool> voiced = sphinx::voicedFrames(samples, setup.model);
  // Multiplies before dividing, so precision is lost only once. Example: sample kSampleRate/2 lies
  // 500 ms after audio.startMs.
  const auto takeMs = [&](std::size_t sample) {
    return audio.startMs + static_cast<std::int64_t>(sample) * 1000 / sphinx::kSampleRate;
  };
  for (std::size_t i = 0; i < utterances.size(); ++i) {
    // The utterance's first frame in the whole take, so that word frames can be looked up in
    // voiced.
    const std::size_t firstFrame = utterances[i].begin / sphinx::kFrameSamples;
    const std::int64_t startMs = takeMs(utterances[i].begin);
    std::vector<WordTiming> piece;
    for (sphinx::Word& word : heard[i]) {
      // Word frames are relative to the utterance; adding firstFrame moves them into frames of the
      // take.
      if (!heardAsVoice(voiced, firstFrame + word.startFrame, firstFrame + word.endFrame)) continue;
      // The text is moved out, since heard is local and not used again.
      piece.push_back({std::move(word.text),
                       startMs + std::int64_t{word.startFrame} * sphinx::kFrameMs,
                       startMs + std::int64_t{word.endFrame} * sphinx::kFrameMs});
    }
    if (utterances[i].cut) {
      // The cut sample is turned into take time, and appendAcrossCut then keeps each word of the
      // overlap only once.
      appendAcrossCut(words, std::move(piece), takeMs(*utterances[i].cut));
    } else {
      words.insert(words.end(), std::make_move_iterator(piece.begin()),
                   std::make_move_iterator(piece.end()));
    }
  }
  return words;
}

std::vector<WordTiming> transcribeFile(const std::filesystem::path& path,
                                       const RecogniserSetup& setup, const CancelFlag& cancel,
                                       const HeardShare& onHeard) {
  return recogniseWords(readTakeSpeech(path), setup, cancel, onHeard);
}

}  // namespace host
