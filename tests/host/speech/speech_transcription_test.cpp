#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/linux/sphinx_decoder.h"
#include "host/speech/speech_service.h"
#include "host/speech/speech_utterances.h"
#include "tests/host/bridge/capture_bridge_harness.h"
#include "tests/host/media/media_fixtures.h"

namespace host {
namespace {

using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using media_fixtures::ScratchFolder;
using testing::BridgeHarness;
using testing::Reply;

constexpr int kRate = 16000;

TEST(SpeechWords, FillersLeftOutAndVariantsPlain) {
  const struct {
    const char* token;
    std::optional<std::string> word;
  } cases[] = {
      {"hello", "hello"},     {"read(2)", "read"},  {"that(12)", "that"}, {"<s>", std::nullopt},
      {"</s>", std::nullopt}, {"<sil>", std::nullopt}, {"[NOISE]", std::nullopt},
      {"[SPEECH]", std::nullopt}, {"", std::nullopt}, {"(2)", "(2)"},
  };
  for (const auto& c : cases) EXPECT_EQ(sphinx::spokenWord(c.token), c.word) << c.token;
}

// Samples at 16 kHz: each step is a tone (true) or silence (false) of so many ms.
std::vector<std::int16_t> toneSteps(const std::vector<std::pair<bool, int>>& steps) {
  std::vector<std::int16_t> samples;
  for (const auto& [tone, ms] : steps) {
    for (int i = 0; i < kRate * ms / 1000; ++i) {
      samples.push_back(tone ? static_cast<std::int16_t>(8000 * std::sin(i * 0.2)) : 0);
    }
  }
  return samples;
}

std::size_t at(int ms) { return static_cast<std::size_t>(kRate) * ms / 1000; }

TEST(Utterances, CutAtSilencesWithPadding) {
  const struct {
    const char* name;
    std::vector<std::pair<bool, int>> steps;
    std::vector<Utterance> expected;
  } cases[] = {
      {"nothing but silence", {{false, 3000}}, {}},
      {"a click is no speech", {{false, 1000}, {true, 30}, {false, 1000}}, {}},
      {"a steady sound is one utterance", {{true, 2000}}, {{0, at(2000)}}},
      {"a short pause joins, a long one splits",
       {{false, 1000}, {true, 1000}, {false, 200}, {true, 500}, {false, 1000}, {true, 500}, {false, 500}},
       {{at(850), at(2850)}, {at(3550), at(4350)}}},
      {"padding stops at the file's edges", {{true, 500}, {false, 1000}, {true, 500}},
       {{0, at(650)}, {at(1350), at(2000)}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findUtterances(toneSteps(c.steps), kRate), c.expected) << c.name;
  }
}

TEST(Utterances, LongSpeechIsCutIntoPiecesThatCoverIt) {
  const auto samples = toneSteps({{false, 1000}, {true, 70000}, {false, 1000}});
  const std::vector<Utterance> pieces = findUtterances(samples, kRate);
  ASSERT_GE(pieces.size(), 5u);
  EXPECT_EQ(pieces.front().begin, at(850));
  EXPECT_EQ(pieces.back().end, at(71150));
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_LE(pieces[i].end - pieces[i].begin, at(UtteranceRules().maxUtteranceMs + 150));
    if (i > 0) {
      EXPECT_EQ(pieces[i].begin, pieces[i - 1].end);
    }
  }
}

// A take: black video and espeak-ng's speech of `text` after `leadSeconds` of silence,
// with a second of silence after it.
std::filesystem::path speechTake(const ScratchFolder& folder, const std::string& text,
                                 double leadSeconds) {
  const auto voice = folder / "voice.wav";
  media_fixtures::run("espeak-ng", {"-w", voice.string(), text});
  const auto take = folder / "speech.mp4";
  media_fixtures::ffmpeg(
      {"-f", "lavfi", "-i", "color=c=black:s=160x120:r=15", "-f", "lavfi", "-i",
       "anullsrc=r=22050:cl=mono", "-i", voice.string(), "-filter_complex",
       "[1:a]atrim=duration=" + std::to_string(leadSeconds) +
           "[lead];[lead][2:a]concat=n=2:v=0:a=1,apad=pad_dur=1[a]",
       "-map", "0:v", "-map", "[a]", "-shortest", "-c:v", "libx264", "-preset", "ultrafast",
       "-c:a", "aac", "-ar", "48000", take.string()});
  return take;
}

struct SpeechHarness {
  explicit SpeechHarness(std::filesystem::path modelFolder = kDefaultSpeechModelFolder) {
    CaptureServices services;
    services.speech = std::make_unique<SphinxSpeech>(std::move(modelFolder));
    bridge = std::make_unique<BridgeHarness>(std::move(services));
  }
  Reply transcribe(const std::filesystem::path& path) {
    auto slot = bridge->send("transcribe", ValueMap{{"path", path.string()}});
    const bool answered = testing_support::processEventsUntil(
        [&] { return slot->has_value(); }, std::chrono::seconds(120));
    EXPECT_TRUE(answered);
    return answered ? std::move(**slot) : Reply{};
  }
  std::unique_ptr<BridgeHarness> bridge;
};

TEST(Transcription, WordsOfPaddedSpeechInOrderAfterTheSilence) {
  ScratchFolder folder;
  const auto take = speechTake(folder, "hello world, this is a test of the recorder", 2.0);
  const auto durationMs = static_cast<std::int64_t>(media_fixtures::durationOf(take) * 1000);
  SpeechHarness harness;
  const Reply reply = harness.transcribe(take);
  ASSERT_EQ(reply.code, "") << reply.message.value_or("");
  const ValueList& words = reply.value.get<ValueList>();
  ASSERT_GE(words.size(), 3u);
  std::int64_t previousStart = -1;
  for (const Value& word : words) {
    const ValueMap& entry = word.get<ValueMap>();
    ASSERT_EQ(entry.size(), 3u);
    const std::string& text = entry.find("text")->get<std::string>();
    const std::int64_t start = entry.find("startMs")->toInt64();
    const std::int64_t end = entry.find("endMs")->toInt64();
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("<>[]()"), std::string::npos) << text;
    EXPECT_GT(start, previousStart) << text;
    EXPECT_GT(end, start) << text;
    EXPECT_LE(end, durationMs) << text;
    previousStart = start;
  }
  const std::int64_t firstStart = words.front().get<ValueMap>().find("startMs")->toInt64();
  EXPECT_GE(firstStart, 1800);
  EXPECT_LE(firstStart, 2600);
}

TEST(Transcription, SilenceGivesNoWords) {
  ScratchFolder folder;
  const auto take = media_fixtures::makeClip(folder / "silent.mp4", {.seconds = 3, .tones = {0}});
  SpeechHarness harness;
  const Reply reply = harness.transcribe(take);
  EXPECT_EQ(reply.code, "") << reply.message.value_or("");
  EXPECT_EQ(reply.value, Value(ValueList{}));
}

TEST(Transcription, MoreThanTwoAtOnceWaitTheirTurnAndAllAnswer) {
  ScratchFolder folder;
  const auto take = media_fixtures::makeClip(folder / "silent.mp4", {.seconds = 1, .tones = {0}});
  SpeechHarness harness;
  std::vector<std::shared_ptr<std::optional<Reply>>> pending;
  for (int i = 0; i < 5; ++i) {
    pending.push_back(harness.bridge->send("transcribe", ValueMap{{"path", take.string()}}));
  }
  ASSERT_TRUE(testing_support::processEventsUntil(
      [&] { return std::all_of(pending.begin(), pending.end(), [](const auto& s) { return s->has_value(); }); },
      std::chrono::seconds(60)));
  for (const auto& slot : pending) EXPECT_EQ((*slot)->value, Value(ValueList{}));
}

TEST(Transcription, FilesWithoutSoundFail) {
  ScratchFolder folder;
  const auto videoOnly = media_fixtures::makeClip(folder / "video.mp4", {.seconds = 1, .tones = {}});
  const auto missing = folder / "missing.mp4";
  SpeechHarness harness;

  const Reply noAudio = harness.transcribe(videoOnly);
  EXPECT_EQ(noAudio.code, "transcribe_failed");
  EXPECT_EQ(noAudio.message, "No audio track in '" + videoOnly.string() + "'.");

  const Reply noFile = harness.transcribe(missing);
  EXPECT_EQ(noFile.code, "transcribe_failed");
  EXPECT_NE(noFile.message.value_or("").find(missing.string()), std::string::npos);
}

TEST(Transcription, MissingModelIsUnavailableAtOnce) {
  ScratchFolder folder;
  SpeechHarness harness(folder / "no-model");
  // Answered from the handler itself, before any background work could start.
  const auto slot = harness.bridge->send("transcribe", ValueMap{{"path", "/any/take.mp4"}});
  testing_support::processEventsUntil([&] { return slot->has_value(); });
  ASSERT_TRUE(slot->has_value());
  EXPECT_EQ((*slot)->code, "speech_unavailable");
  EXPECT_EQ((*slot)->message, "Speech recognition is not available on this computer.");
  EXPECT_EQ(harness.bridge->call("requestSpeechPermission").value, Value(true));
}

}  // namespace
}  // namespace host
