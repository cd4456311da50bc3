// What the computer plays is in a take from its first moment, with or without the
// microphone, when the recording is asked for right after the program has come up: the
// sound server's monitor of an output that already plays stays silent for a while after
// it is opened.
#include <filesystem>

#include <QProcess>
#include <gtest/gtest.h>

#include "base/json.h"
#include "e2e/brevanta_process.h"
#include "e2e/media_check.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using base::Json;

constexpr int kToneHz = 880;

TEST(SystemSoundTest, ATonePlayingBeforeTheStartIsThereFromTheFirstMoment) {
  QProcess tone;
  tone.start("ffmpeg", {"-v", "error", "-nostdin", "-re", "-f", "lavfi", "-i",
                        QString("sine=frequency=%1:duration=120").arg(kToneHz), "-f", "pulse",
                        "default"});
  for (const bool mic : {false, true}) {
    auto brevanta = BrevantaProcess::start();
    ControlClient control = brevanta->connect();
    ASSERT_EQ(brevanta->settledStatus()["phase"], "idle") << brevanta->output();
    ASSERT_EQ(control.result("record.start",
                             {{"kind", "display"}, {"mic", mic}, {"systemAudio", true}}),
              Json({{"recording", true}}));
    brevanta->waitForRecordedTime(1500);
    const Json stopped = control.result("record.stop");
    ASSERT_TRUE(stopped["savedPath"].is_string()) << stopped.dump() << brevanta->output();
    const fs::path take = stopped["savedPath"].get<std::string>();

    const double steady = soundLevel(take, kToneHz);
    const double first = soundLevel(take, kToneHz, 0.2);
    EXPECT_GT(steady, 0.05) << "mic " << mic;
    // The band filter takes a few milliseconds to rise; silence would read near 0.
    EXPECT_GT(first, steady * 0.6) << "mic " << mic << ": first 200 ms " << first
                                   << ", whole take " << steady << brevanta->output();
  }
  tone.kill();
  tone.waitForFinished();
}

}  // namespace
}  // namespace e2e
