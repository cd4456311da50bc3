// The sound of recordings under the test desktop: what plays into its null sink is
// recorded from the sink's monitor, and its default source is a 440 Hz sine.
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "host/desktop/shareable_content.h"
#include "host/media/exporter.h"
#include "host/recorder/recorder.h"
#include "host_exclusive/recorder/take_sound.h"
#include "support/run_task.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using testing_support::runTask;

constexpr double kToneHz = 1000;
constexpr double kMicHz = 440;

// A tone of kToneHz played into the default sink for `seconds`, as a media player plays:
// with the sound server's default buffering. Returns once the server plays it.
class Tone {
 public:
  explicit Tone(int seconds) {
    player_.start("ffmpeg", {"-v", "error", "-re", "-f", "lavfi", "-i",
                             QString("sine=frequency=%1:duration=%2").arg(kToneHz).arg(seconds),
                             "-f", "pulse", "default"});
    playing_ = testing_support::processEventsUntil([] {
      QProcess list;
      list.start("pactl", {"list", "short", "sink-inputs"});
      list.waitForFinished(5000);
      return !list.readAllStandardOutput().trimmed().isEmpty();
    });
    QTest::qWait(500);
  }
  ~Tone() {
    player_.kill();
    player_.waitForFinished(5000);
  }
  bool playing() const { return playing_; }

 private:
  QProcess player_;
  bool playing_ = false;
};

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

  std::vector<float> record(bool mic, std::chrono::milliseconds length) {
    StartRequest request;
    request.kind = "display";
    request.id = queryShareableContent().displays.at(0).id;
    request.mic = mic;
    request.systemAudio = true;
    request.path = take().string();
    request.maxEdge = 640;
    auto recorder = runTask(Recorder::start(request, Exporter::concat));
    QTest::qWait(int(length.count()));
    runTask(recorder->stop());
    return testing::takeSound(take());
  }

  QTemporaryDir folder_;
};

TEST_F(RecorderSoundTest, SoundStartsWithThePicture) {
  for (const bool mic : {false, true}) {
    Tone tone(8);
    ASSERT_TRUE(tone.playing());
    const std::vector<float> sound = record(mic, std::chrono::milliseconds(1500));
    const std::size_t first100ms = testing::kTakeSoundRate / 10;
    ASSERT_GT(sound.size(), first100ms);
    // Both channels summed: the tone reads 0.18, the sine 0.71; nearly all of each must be
    // there from the first sample on.
    EXPECT_GT(testing::readTone(sound, 0, first100ms, kToneHz).amplitude, 0.15) << "mic " << mic;
    if (mic) {
      EXPECT_GT(testing::readTone(sound, 0, first100ms, kMicHz).amplitude, 0.6);
    }
  }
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
  // The encoder's first frame of 21 ms is its own priming. The test desktop's microphone
  // delivers two seconds at a time, and the end of a take waits only briefly for it.
  sound = std::vector<float>(sound.begin() + testing::kTakeSoundRate / 20,
                             sound.end() - testing::kTakeSoundRate * 2);
  EXPECT_EQ(testing::toneBreaks(sound, kToneHz), std::vector<double>{}) << "system sound";
  EXPECT_EQ(testing::toneBreaks(sound, kMicHz), std::vector<double>{}) << "microphone";
}

}  // namespace
}  // namespace host
