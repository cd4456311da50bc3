#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/linux/cancel_flag.h"
#include "host/speech/speech_transcription.h"
#include "tests/host/media/media_fixtures.h"
#include "tests/host/speech/speech_fixtures.h"

// The edges of read speech.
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

// A short word that starts a sentence after a pause was heard as too little voice: the
// voice detector declares speech some frames into it.
TEST(SpeechEdges, TheFirstWordAfterAPauseIsKept) {
  ScratchFolder folder;
  const CancelFlag never;
  const auto read = readSentences(folder, {"cards/001.wav", "goforward.raw"});
  EXPECT_THAT(texts(transcribeFile(read, recognisers(1), never)),
              ::testing::IsSupersetOf({"ten", "clubs", "go", "forward", "meters"}));
}

}  // namespace
}  // namespace host
