#include "host/speech/speech_transcription.h"

#include <span>

#include "host/speech/speech_audio.h"
#include "host/speech/speech_utterances.h"

namespace host {

std::vector<WordTiming> transcribeFile(const std::filesystem::path& path,
                                       const sphinx::Model& model) {
  const SpeechAudio audio = readSpeechAudio(path);
  const std::vector<Utterance> utterances = findUtterances(audio.samples, sphinx::kSampleRate);
  std::vector<WordTiming> words;
  if (utterances.empty()) return words;
  sphinx::Decoder decoder = sphinx::Decoder::open(model);
  const std::span<const std::int16_t> samples(audio.samples);
  for (const Utterance& utterance : utterances) {
    const std::int64_t startMs =
        audio.startMs + static_cast<std::int64_t>(utterance.begin) * 1000 / sphinx::kSampleRate;
    for (sphinx::Word& word :
         decoder.recognise(samples.subspan(utterance.begin, utterance.end - utterance.begin))) {
      words.push_back({std::move(word.text),
                       startMs + std::int64_t{word.startFrame} * sphinx::kFrameMs,
                       startMs + std::int64_t{word.endFrame} * sphinx::kFrameMs});
    }
  }
  return words;
}

}  // namespace host
