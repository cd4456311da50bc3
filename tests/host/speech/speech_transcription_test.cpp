/*
 * Checks speech transcription from the recogniser's raw tokens up to the bridge's reply. Synthetic
 * tone samples drive findUtterances, and its padding, its joining of short pauses and its
 * overlapping cuts of long speech are checked against exact sample positions. SpeechHarness puts a
 * SphinxSpeech service behind a BridgeHarness, so "transcribe" is sent as the application would
 * send it, with a chosen model folder, number of places and recogniser program. Other tests call
 * transcribeFile and recogniseSideBySide directly, to compare one recogniser with several and raw
 * words with the filtered result.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "host/linux/cancel_flag.h"
#include "host/linux/sphinx_decoder.h"
#include "host/speech/speech_audio.h"
#include "host/speech/speech_service.h"
#include "host/speech/speech_transcription.h"
#include "host/speech/speech_utterances.h"
#include "tests/host/bridge/capture_bridge_harness.h"
#include "tests/host/media/media_fixtures.h"
#include "tests/host/speech/speech_fixtures.h"

namespace host {
namespace {

using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using media_fixtures::ScratchFolder;
using speech_fixtures::recognisers;
using speech_fixtures::sentencesWithPauses;
using speech_fixtures::soundFile;
using speech_fixtures::speechTake;
using testing::BridgeHarness;
using testing::Reply;

// Sample rate of every synthetic sample vector here; toneSteps and at both convert milliseconds
// with it, so their positions agree.
constexpr int kRate = 16000;

// Raw tokens against the word kept: a trailing variant number in parentheses is stripped, and
// sentence, silence and bracketed noise markers and the empty token give nothing. A token that is
// only a parenthesised number stays as it is.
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
    // Each step gets kRate * ms / 1000 samples, truncated, so 30 ms gives 480, and the sine's
    // phase starts again at every step.
    for (int i = 0; i < kRate * ms / 1000; ++i) {
      // A tone advances 0.2 radians per sample at amplitude 8000, while silence is exact zero.
      samples.push_back(tone ? static_cast<std::int16_t>(8000 * std::sin(i * 0.2)) : 0);
    }
  }
  return samples;
}

// Sample index at ms, computed in std::size_t so it compares directly with Utterance positions.
std::size_t at(int ms) { return static_cast<std::size_t>(kRate) * ms / 1000; }

// In the fourth case the tones run 1000–2000 and 2200–2700 ms. The 200 ms pause joins them, and
// 150 ms of padding on each side gives 850–2850, while the 1000 ms pause splits off the 3700–4200
// tone as 3550–4350. The last case shows the padding clipped at 0 and at the 2000 ms end.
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

TEST(Utterances, LongSpeechIsCutIntoPiecesThatReachAcrossEachCut) {
  // Seventy seconds of unbroken tone between one-second silences, far longer than one utterance
  // may be.
  const auto samples = toneSteps({{false, 1000}, {true, 70000}, {false, 1000}});
  const UtteranceRules rules;
  const std::vector<Utterance> pieces = findUtterances(samples, kRate);
  ASSERT_GE(pieces.size(), 5u);
  // The outer edges are padded like any utterance: 1000 − 150 = 850 ms at the start, 71000 + 150 =
  // 71150 ms at the end.
  EXPECT_EQ(pieces.front().begin, at(850));
  EXPECT_EQ(pieces.front().cut, std::nullopt);
  EXPECT_EQ(pieces.back().end, at(71150));
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    ASSERT_TRUE(pieces[i].cut) << i;
    const std::size_t cut = *pieces[i].cut;
    // The first piece has no cut, so the distance to the first cut is measured from the speech
    // onset at 1000 ms.
    const std::size_t previousCut = pieces[i - 1].cut.value_or(at(1000));
    EXPECT_GT(cut, previousCut) << i;
    // Cuts rise strictly and lie at most maxUtteranceMs apart, which bounds how much audio any
    // piece holds between its cuts.
    EXPECT_LE(cut - previousCut, at(rules.maxUtteranceMs)) << i;
    // Both pieces hear the overlap around their cut.
    EXPECT_EQ(pieces[i].begin, cut - at(rules.overlapMs)) << i;
    EXPECT_EQ(pieces[i - 1].end, cut + at(rules.overlapMs)) << i;
  }
}

// Runs the speech service behind a bridge harness; each test may replace the default model folder,
// the spareCores() places or the recogniser program.
struct SpeechHarness {
  explicit SpeechHarness(std::filesystem::path modelFolder = kDefaultSpeechModelFolder,
                         int places = spareCores(),
                         std::filesystem::path recogniser = recogniserProgram()) {
    CaptureServices services;
    services.speech =
        std::make_unique<SphinxSpeech>(std::move(modelFolder), std::move(recogniser), places);
    bridge = std::make_unique<BridgeHarness>(std::move(services));
  }
  Reply transcribe(const std::filesystem::path& path) {
    auto slot = bridge->send("transcribe", ValueMap{{"path", path.string()}});
    // Pumps the event loop until the reply slot is filled, giving up after 120 s. On a timeout the
    // failed expectation is recorded and an empty Reply is returned, so the empty slot is never
    // dereferenced.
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
  // The first report is never held back, so even a short take tells how far it came.
  EXPECT_THAT(harness.bridge->hostCalls, ::testing::Contains("transcriptionProgress"));
  const ValueList& words = reply.value.get<ValueList>();
  ASSERT_GE(words.size(), 3u);
  std::int64_t previousStart = -1;
  for (const Value& word : words) {
    const ValueMap& entry = word.get<ValueMap>();
    // Each word is a map of exactly text, startMs and endMs.
    ASSERT_EQ(entry.size(), 3u);
    const std::string& text = entry.find("text")->get<std::string>();
    const std::int64_t start = entry.find("startMs")->toInt64();
    const std::int64_t end = entry.find("endMs")->toInt64();
    EXPECT_FALSE(text.empty());
    // No sentence, noise or variant marks may reach the reply.
    EXPECT_EQ(text.find_first_of("<>[]()"), std::string::npos) << text;
    // Starts rise strictly, and previousStart begins at −1 so that a word at 0 ms passes.
    EXPECT_GT(start, previousStart) << text;
    EXPECT_GT(end, start) << text;
    // No word may end past the file, whose duration is truncated to whole milliseconds.
    EXPECT_LE(end, durationMs) << text;
    previousStart = start;
  }
  const std::int64_t firstStart = words.front().get<ValueMap>().find("startMs")->toInt64();
  // The first word must fall in 1800–2600 ms, that is from 200 ms before to 600 ms after the 2.0
  // seconds passed to speechTake.
  EXPECT_GE(firstStart, 1800);
  EXPECT_LE(firstStart, 2600);
}

TEST(Transcription, SilenceGivesNoWords) {
  ScratchFolder folder;
  const auto take = media_fixtures::makeClip(folder / "silent.mp4", {.seconds = 3, .tones = {0}});
  SpeechHarness harness;
  const Reply reply = harness.transcribe(take);
  // Silent audio is a success with an empty word list, not an error.
  EXPECT_EQ(reply.code, "") << reply.message.value_or("");
  EXPECT_EQ(reply.value, Value(ValueList{}));
}

TEST(Transcription, MoreThanThereAreRecognisersWaitTheirTurnAndAllAnswer) {
  ScratchFolder folder;
  const auto take = speechTake(folder, "hello world, this is a test of the recorder");
  // Two places for five requests, so at least three have to wait.
  SpeechHarness harness(kDefaultSpeechModelFolder, 2);
  std::vector<std::shared_ptr<std::optional<Reply>>> pending;
  for (int i = 0; i < 5; ++i) {
    pending.push_back(harness.bridge->send("transcribe", ValueMap{{"path", take.string()}}));
  }
  std::size_t mostAtOnce = 0;
  ASSERT_TRUE(testing_support::processEventsUntil(
      [&] {
        // Sampled on every turn of the loop, the count of this process's recognisers gives the
        // most that ran at once, which must never exceed the two places.
        mostAtOnce = std::max(mostAtOnce, speech_fixtures::recognisersOf(::getpid()).size());
        return std::all_of(pending.begin(), pending.end(),
                           [](const auto& s) { return s->has_value(); });
      },
      std::chrono::seconds(180)));
  EXPECT_GE(mostAtOnce, 1u);
  EXPECT_LE(mostAtOnce, 2u);
  for (const auto& slot : pending) {
    EXPECT_EQ((*slot)->code, "") << (*slot)->message.value_or("");
    EXPECT_FALSE((*slot)->value.get<ValueList>().empty());
  }
}

// Media that is no regular file fails at once, and the transcription holds no recogniser
// meanwhile: a good take's transcription sent beside it still answers.
TEST(Transcription, MediaThatIsNoRegularFileFailsAtOnceAndHoldsNoRecogniser) {
  ScratchFolder folder;
  const auto take = speechTake(folder, "hello world");
  // With a single place, a refused request that kept it would leave the good transcription waiting
  // until its 120 s timeout.
  SpeechHarness harness(kDefaultSpeechModelFolder, 1);
  for (const auto& [what, path] : media_fixtures::hostileMediaPaths(folder.path())) {
    SCOPED_TRACE(what);
    auto refused = harness.bridge->send("transcribe", ValueMap{{"path", path.string()}});
    // Sent after the refused request, the good take must be answered before the refused reply is
    // even checked.
    const Reply good = harness.transcribe(take);
    EXPECT_EQ(good.code, "") << good.message.value_or("");
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return refused->has_value(); }));
    EXPECT_EQ((*refused)->code, "transcribe_failed");
    EXPECT_EQ((*refused)->message,
              "Cannot open media file '" + path.string() + "': not a regular file");
  }
}

// A recogniser that fails gives its place back: with one place, transcriptions sent side by
// side each get their turn and their failure, none waits for a place that never comes back.
TEST(Transcription, AFailedRecognitionGivesItsRecogniserBack) {
  ScratchFolder folder;
  const auto take = speechTake(folder, "hello world");
  // /bin/false exits with failure at once, so every recognition run fails.
  SpeechHarness harness(kDefaultSpeechModelFolder, 1, "/bin/false");
  std::vector<std::shared_ptr<std::optional<Reply>>> pending;
  for (int i = 0; i < 3; ++i) {
    pending.push_back(harness.bridge->send("transcribe", ValueMap{{"path", take.string()}}));
  }
  ASSERT_TRUE(testing_support::processEventsUntil(
      [&] {
        return std::all_of(pending.begin(), pending.end(),
                           [](const auto& slot) { return slot->has_value(); });
      },
      std::chrono::seconds(60)));
  for (const auto& slot : pending) {
    EXPECT_EQ((*slot)->code, "transcribe_failed");
    EXPECT_EQ((*slot)->message, "The speech recogniser failed.");
  }
}

// Each word as text@start-end with a trailing space, so two transcriptions compare as one exact
// string.
std::string describe(const std::vector<WordTiming>& words) {
  std::string text;
  for (const WordTiming& word : words) {
    text += word.text + "@" + std::to_string(word.startMs) + "-" + std::to_string(word.endMs) + " ";
  }
  return text;
}

TEST(Transcription, SideBySideHearsTheSameWordsAndTimesAsOneRecogniser) {
  ScratchFolder folder;
  const auto take = speechTake(folder, sentencesWithPauses(6));
  // Counted with the same reading and cutting functions that transcription uses, so the progress
  // shares can be matched one per utterance.
  const std::size_t utterances =
      findUtterances(readSpeechAudio(take).samples, sphinx::kSampleRate).size();
  ASSERT_GE(utterances, 4u);
  // A flag that is never set, so no run is cancelled.
  const CancelFlag never;
  const std::string alone = describe(transcribeFile(take, recognisers(1), never));
  EXPECT_FALSE(alone.empty());
  std::vector<double> heard;
  // Four recognisers must give exactly the words and times of one, so the result may not depend on
  // which recogniser took which utterance.
  EXPECT_EQ(describe(transcribeFile(take, recognisers(4), never,
                                    [&](double share) { heard.push_back(share); })),
            alone);
  // One share per utterance, rising to the whole.
  ASSERT_EQ(heard.size(), utterances);
  EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
  EXPECT_GT(heard.front(), 0.0);
  EXPECT_DOUBLE_EQ(heard.back(), 1.0);
}

// Every word the recogniser makes of the take, before any is left out.
std::vector<std::string> everyWordHeard(const std::filesystem::path& take) {
  const SpeechAudio audio = readSpeechAudio(take);
  const auto utterances = findUtterances(audio.samples, sphinx::kSampleRate);
  std::vector<std::string> words;
  const CancelFlag never;
  // recogniseSideBySide gives one raw word list per utterance, and these are flattened in
  // utterance order without filtering.
  for (const auto& heard : recogniseSideBySide(audio.samples, utterances, recognisers(1), never)) {
    for (const sphinx::Word& word : heard) words.push_back(word.text);
  }
  return words;
}

std::vector<std::string> texts(const std::vector<WordTiming>& words) {
  std::vector<std::string> result;
  for (const WordTiming& word : words) result.push_back(word.text);
  return result;
}

TEST(Transcription, ToneAndNoiseGiveNoWordsWhileSpeechKeepsAllOfItsOwn) {
  ScratchFolder folder;
  const CancelFlag never;
  // The recogniser makes words of both tones; what is not voice must not survive.
  const struct {
    const char* name;
    std::vector<std::string> sound;
    // Marks the sounds whose raw recognition is checked for words, showing that the filter and not
    // the recogniser removes them.
    bool recogniserInventsWords;
  } sounds[] = {
      {"tone", {"3", "sine", "880", "vol", "0.7"}, true},
      {"low-tone", {"3", "sine", "330", "vol", "0.7"}, true},
      {"noise-burst", {"0.4", "whitenoise", "vol", "0.5"}, false},
      {"long-noise", {"4", "pinknoise", "vol", "0.5"}, false},
  };
  for (const auto& sound : sounds) {
    const auto file = soundFile(folder, sound.name, sound.sound);
    if (sound.recogniserInventsWords) {
      // If the recogniser stopped inventing words for a tone, the filtering check below would
      // prove nothing, so this failure says so.
      EXPECT_FALSE(everyWordHeard(file).empty()) << sound.name << " no longer shows the fault";
    }
    EXPECT_EQ(describe(transcribeFile(file, recognisers(1), never)), "") << sound.name;
  }

  const auto spoken = speechTake(folder, "Hello world, this is a test of the recorder.");
  const std::vector<std::string> heard = everyWordHeard(spoken);
  ASSERT_GE(heard.size(), 3u);
  // Filtering speech keeps every raw word, in the same order.
  EXPECT_EQ(texts(transcribeFile(spoken, recognisers(1), never)), heard);
}

TEST(Transcription, FilesWithoutSoundFail) {
  ScratchFolder folder;
  // An empty tones list gives a clip with no audio track.
  const auto videoOnly = media_fixtures::makeClip(folder / "video.mp4", {.seconds = 1, .tones = {}});
  const auto missing = folder / "missing.mp4";
  SpeechHarness harness;

  const Reply noAudio = harness.transcribe(videoOnly);
  EXPECT_EQ(noAudio.code, "transcribe_failed");
  EXPECT_EQ(noAudio.message, "No audio track in '" + videoOnly.string() + "'.");

  const Reply noFile = harness.transcribe(missing);
  EXPECT_EQ(noFile.code, "transcribe_failed");
  // For a missing file only the path is checked in the message.
  EXPECT_NE(noFile.message.value_or("").find(missing.string()), std::string::npos);
}

TEST(Transcription, MissingModelIsUnavailableAtOnce) {
  ScratchFolder folder;
  // This folder does not exist, so no model can be loaded.
  SpeechHarness harness(folder / "no-model");
  // Answered from the handler itself, before any background work could start.
  const auto slot = harness.bridge->send("transcribe", ValueMap{{"path", "/any/take.mp4"}});
  testing_support::processEventsUntil([&] { return slot->has_value(); });
  ASSERT_TRUE(slot->has_value());
  EXPECT_EQ((*slot)->code, "speech_unavailable");
  EXPECT_EQ((*slot)->message, "Speech recognition is not available on this computer.");
  // Permission is still granted, though recognition is unavailable.
  EXPECT_EQ(harness.bridge->call("requestSpeechPermission").value, Value(true));
}

}  // namespace
}  // namespace host
