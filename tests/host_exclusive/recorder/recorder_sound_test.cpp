// The sound of recordings under the test desktop (test_desktop_sound.h).
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/desktop/shareable_content.h"
#include "host/media/exporter.h"
#include "host/recorder/recorder.h"
#include "host/recorder/system_sound_standby.h"
#include "host/recorder/take_sound.h"
#include "host_exclusive/recorder/test_desktop_sound.h"
#include "support/run_task.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using testing_support::runTask;

using testing::kMicHz;
using testing::listenedAWhile;
using testing::kToneHz;
using testing::Tone;
using testing::recordStreams;
using testing::toneReadings;

// Every core kept busy for as long as it lives.
class Load {
 public:
  Load() {
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i) {
      threads_.emplace_back([this] {
        volatile std::uint64_t spin = 0;
        while (!done_) spin = spin + 1;
      });
    }
  }
  ~Load() {
    done_ = true;
    for (auto& thread : threads_) thread.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::vector<std::thread> threads_;
};

class RecorderSoundTest : public ::testing::Test {
 protected:
  fs::path take() const { return fs::path(folder_.path().toStdString()) / "take.mp4"; }

  StartRequest request(bool mic) const { return testing::displayWithSound(mic, take()); }

  std::vector<float> record(bool mic, std::chrono::milliseconds length) {
    auto recorder = runTask(Recorder::start(request(mic), Exporter::concat, TakeClaims::create(),
                                            listenedAWhile(standby_)));
    QTest::qWait(int(length.count()));
    runTask(recorder->stop());
    return testing::takeSound(take());
  }

  QTemporaryDir folder_;
  SystemSoundStandby standby_;
};

// The palette shows a source with system audio on: the standby listens; a recording takes
// the microphone only while it runs.
TEST_F(RecorderSoundTest, SourcesAreOpenOnlyWhileTheyCanBeNeeded) {
  SystemSoundStandby standby;
  EXPECT_THAT(recordStreams(), ::testing::IsEmpty());
  standby.setWanted(true);
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return standby.feed() != nullptr; }));
  EXPECT_THAT(recordStreams(), ::testing::ElementsAre("system sound"));

  auto recorder = runTask(
      Recorder::start(request(true), Exporter::concat, TakeClaims::create(), standby.feed()));
  EXPECT_THAT(recordStreams(), ::testing::UnorderedElementsAre("system sound", "microphone"));
  runTask(recorder->stop());
  EXPECT_TRUE(testing_support::processEventsUntil(
      [] { return recordStreams() == std::vector<std::string>{"system sound"}; }))
      << "the microphone is closed with the recording; the standby listens on";

  standby.setWanted(false);
  EXPECT_TRUE(testing_support::processEventsUntil([] { return recordStreams().empty(); }));
  EXPECT_EQ(standby.feed(), nullptr);
}

// Sound that plays when the start is asked for is in the take from its first moments: the
// standby has been listening since the palette showed. The microphone's first two seconds
// come at once, up to two seconds late, and land where its clock puts them: at the start;
// its next two come after the stop has stopped waiting for them.
TEST_F(RecorderSoundTest, SoundPlayingBeforeTheStartIsInTheTake) {
  for (const bool mic : {false, true}) {
    Tone tone(10);
    ASSERT_TRUE(tone.playing());
    const std::vector<float> sound = record(mic, std::chrono::milliseconds(2600));
    // Both channels summed: the tone reads 0.18, the sine 0.71; all of each must be there
    // from 200 ms on.
    EXPECT_THAT(toneReadings(sound, kToneHz, 0.2, 2.4),
                ::testing::Each(::testing::Field(&testing::ToneReading::amplitude,
                                                 ::testing::Gt(0.15))))
        << "mic " << mic;
    if (mic) {
      EXPECT_THAT(toneReadings(sound, kMicHz, 0.2, 1.8),
                  ::testing::Each(::testing::Field(&testing::ToneReading::amplitude,
                                                   ::testing::Gt(0.6))));
    }
  }
}

// The microphone delivers two seconds at a time: the part a pause ends still gets its
// sound up to its last frame, while the next part is recorded.
TEST_F(RecorderSoundTest, APausedPartsSoundRunsToItsLastFrame) {
  auto recorder = runTask(Recorder::start(request(true), Exporter::concat));
  QElapsedTimer recorded;  // as the application counts recorded time
  recorded.start();
  QTest::qWait(3000);
  runTask(recorder->pause());
  const double pausedAt = double(recorded.elapsed()) / 1000;
  QTest::qWait(500);
  recorder->resume();
  QTest::qWait(3500);
  runTask(recorder->stop());
  const std::vector<float> sound = testing::takeSound(take());
  EXPECT_THAT(toneReadings(sound, kMicHz, pausedAt - 1.5, pausedAt - 0.1),
              ::testing::Each(::testing::Field(&testing::ToneReading::amplitude,
                                               ::testing::Gt(0.6))));
}

TEST_F(RecorderSoundTest, SteadyTonesStayContinuousOnABusyMachine) {
  Tone tone(12);
  ASSERT_TRUE(tone.playing());
  std::vector<float> sound;
  {
    Load load;
    sound = record(true, std::chrono::milliseconds(6000));
  }
  ASSERT_GT(sound.size(), std::size_t(testing::kTakeSoundRate * 5));
  // The encoder's first frame of 21 ms fades in. The test desktop's microphone delivers two
  // seconds at a time, and the end of a take waits only briefly for it.
  sound = std::vector<float>(sound.begin() + testing::kTakeSoundRate / 20,
                             sound.end() - testing::kTakeSoundRate * 2);
  EXPECT_EQ(testing::toneBreaks(sound, kToneHz), std::vector<double>{}) << "system sound";
  EXPECT_EQ(testing::toneBreaks(sound, kMicHz), std::vector<double>{}) << "microphone";
}

}  // namespace
}  // namespace host
