#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/linux/cancel_flag.h"
#include "host/linux/sphinx_decoder.h"
#include "host/speech/speech_audio.h"
#include "host/speech/speech_transcription.h"
#include "host/speech/speech_utterances.h"
#include "tests/host/media/media_fixtures.h"
#include "tests/host/speech/speech_fixtures.h"

// The edges of read speech: where a sentence starts after a pause, and where longer speech
// is cut into pieces without one.
namespace host {
namespace {

using media_fixtures::ScratchFolder;
using speech_fixtures::readSentences;
using speech_fixtures::recognisers;

std::vector<std::string> texts(const std::vector<WordTiming>& words) {
  std::vector<std::string> result;
  for (const WordTiming& word : words) result.push_back(word.text);
  return result;
}

// How many words of `a` appear in `b` in the same order.
std::size_t wordsInCommon(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::vector<std::size_t>> common(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      common[i][j] = a[i - 1] == b[j - 1] ? common[i - 1][j - 1] + 1
                                          : std::max(common[i - 1][j], common[i][j - 1]);
    }
  }
  return common[a.size()][b.size()];
}

// A short word that starts a sentence after a pause was heard as too little voice: the
// voice detector declares speech some frames into it.
TEST(SpeechEdges, TheFirstWordAfterAPauseIsKept) {
  ScratchFolder folder;
  const CancelFlag never;
  const auto read = readSentences(folder, {"cards/001.wav", "goforward.raw"});
  EXPECT_THAT(texts(transcribeFile(read, recognisers(1), never)),
              ::testing::IsSupersetOf({"ten", "clubs", "go", "forward", "meters"}));
}

// A read sentence without a pause long enough to cut at, heard whole and in short pieces:
// the pieces lose no word at their cuts and bring none twice.
TEST(SpeechEdges, SpeechCutIntoPiecesKeepsTheWordsAtTheCuts) {
  ScratchFolder folder;
  const CancelFlag never;
  const auto read =
      readSentences(folder, {"librivox/sense_and_sensibility_01_austen_64kb-0870.wav"});
  TakeSpeech speech{readSpeechAudio(read), {}};
  speech.utterances = findUtterances(speech.audio.samples, sphinx::kSampleRate);
  ASSERT_EQ(speech.utterances.size(), 1u);
  const std::vector<std::string> whole = texts(recogniseWords(speech, recognisers(2), never));
  ASSERT_GE(whole.size(), 20u);

  UtteranceRules shortPieces;
  shortPieces.maxUtteranceMs = 2500;
  speech.utterances = findUtterances(speech.audio.samples, sphinx::kSampleRate, shortPieces);
  ASSERT_GE(speech.utterances.size(), 3u);
  const std::vector<std::string> pieces = texts(recogniseWords(speech, recognisers(2), never));
  // A piece's first or last word may be told apart otherwise, heard with less around it.
  EXPECT_GE(wordsInCommon(whole, pieces) + 1, whole.size()) << ::testing::PrintToString(pieces);
  EXPECT_LE(pieces.size(), whole.size() + 1) << ::testing::PrintToString(pieces);
}

}  // namespace
}  // namespace host
