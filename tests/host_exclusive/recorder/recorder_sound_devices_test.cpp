// Sound devices that come and go around a recording under the test desktop
// (test_desktop_sound.h): a microphone unplugged and plugged in again, and a new default
// output. What the computer plays stays recorded once, from the output that is the default.
#include <filesystem>
#include <string>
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
using ::testing::AllOf;
using ::testing::Each;
using ::testing::Field;
using ::testing::Gt;
using ::testing::Lt;
using testing::kMicHz;
using testing::listenedAWhile;
using testing::kToneHz;
using testing::pactl;
using testing::Tone;
using testing::ToneReading;
using testing::toneReadings;
using testing_support::processEventsUntil;
using testing_support::runTask;

constexpr const char* kDesktopMicrophone = "brevanta_sine";
constexpr const char* kDesktopOutput = "brevanta_null";

std::string defaultSource() { return pactl({"get-default-source"}).trimmed().toStdString(); }

// The microphone's cable: the sine source goes away, and comes back under a name.
void unplugMicrophone() {
  pactl({"unload-module", "module-sine-source"});
  ASSERT_TRUE(processEventsUntil([] { return defaultSource() == "brevanta_null.monitor"; }))
      << "without a microphone the server's default input is the output's monitor";
}

void plugInMicrophone(const std::string& name) {
  pactl({"load-module", "module-sine-source", QString::fromStdString("source_name=" + name),
         "frequency=440"});
  ASSERT_TRUE(processEventsUntil([&] { return defaultSource() == name; }))
      << "the server makes a returning microphone the default input";
}

class RecorderSoundDevicesTest : public ::testing::Test {
 protected:
  // The desktop as the other tests know it: its one microphone and output the defaults.
  ~RecorderSoundDevicesTest() override {
    pactl({"unload-module", "module-sine-source"});
    pactl({"load-module", "module-sine-source", QString("source_name=") + kDesktopMicrophone,
           "frequency=440"});
    pactl({"set-default-source", kDesktopMicrophone});
    pactl({"set-default-sink", kDesktopOutput});
    if (!otherOutputModule_.isEmpty()) pactl({"unload-module", otherOutputModule_});
  }

  fs::path take() const { return fs::path(folder_.path().toStdString()) / "take.mp4"; }

  StartRequest request(bool mic) const { return testing::displayWithSound(mic, take()); }

  // A recording started while the palette has listened to the system sound a while.
  auto startAfterListening(bool mic) {
    return runTask(Recorder::start(request(mic), Exporter::concat, TakeClaims::create(),
                                   listenedAWhile(standby_)));
  }

  // A second output, not the default.
  void addOutput(const char* name) {
    otherOutputModule_ = pactl({"load-module", "module-null-sink",
                                QString("sink_name=") + name}).trimmed();
  }

  QTemporaryDir folder_;
  QString otherOutputModule_;
  SystemSoundStandby standby_;
};

const auto kOneTone = Each(Field(&ToneReading::amplitude, AllOf(Gt(0.15), Lt(0.22))));

// The server makes a microphone that comes back the default input, and moved every
// stream that did not say where it belongs onto it, the standby's too: each take then
// recorded the microphone twice and no system sound.
TEST_F(RecorderSoundDevicesTest, AMicrophoneThatComesBackLeavesTheSystemSoundWhereItWas) {
  for (const std::string name : {kDesktopMicrophone, "brevanta_usb_mic"}) {
    SCOPED_TRACE(name);
    Tone tone(12);
    ASSERT_TRUE(tone.playing());
    SystemSoundStandby standby;
    const std::shared_ptr<SoundFeed> systemSound = listenedAWhile(standby);
    unplugMicrophone();
    plugInMicrophone(name);
    auto recorder =
        runTask(Recorder::start(request(true), Exporter::concat, TakeClaims::create(), systemSound));
    QTest::qWait(2600);
    runTask(recorder->stop());
    const std::vector<float> sound = testing::takeSound(take());
    EXPECT_THAT(toneReadings(sound, kToneHz, 0.2, 2.4), kOneTone) << "system sound";
    EXPECT_THAT(toneReadings(sound, kMicHz, 0.2, 1.8),
                Each(Field(&ToneReading::amplitude, Gt(0.6))))
        << "microphone";
  }
}

// The server moved the stream of a microphone that went away onto the output's monitor,
// so the take recorded the system sound twice from then on, and nobody was told. Now the
// take goes on with the system sound once, and the recording says the microphone is gone.
TEST_F(RecorderSoundDevicesTest, AMicrophoneUnpluggedMidTakeIsToldAndTheSystemSoundStaysOnce) {
  Tone tone(12);
  ASSERT_TRUE(tone.playing());
  auto recorder = startAfterListening(true);
  int told = 0;
  recorder->setMicrophoneLostHandler([&] { ++told; });
  QTest::qWait(2000);
  EXPECT_EQ(told, 0);
  unplugMicrophone();
  QTest::qWait(2500);
  EXPECT_EQ(told, 1);
  RecordingResult result;
  ASSERT_NO_THROW(result = runTask(recorder->stop())) << "the take is kept";
  const std::vector<float> sound = testing::takeSound(take());
  const double end = double(result.durationMs) / 1000;
  EXPECT_THAT(toneReadings(sound, kToneHz, 0.5, end - 0.5), kOneTone);
}

// Without a microphone the server's default input is the output's monitor: a recording
// that asks for the default microphone then records without one and says so, instead of
// recording what the computer plays a second time.
TEST_F(RecorderSoundDevicesTest, AMicrophoneMissingAtTheStartIsTold) {
  Tone tone(10);
  ASSERT_TRUE(tone.playing());
  unplugMicrophone();
  auto recorder = startAfterListening(true);
  int told = 0;
  recorder->setMicrophoneLostHandler([&] { ++told; });
  EXPECT_EQ(told, 1);
  EXPECT_THAT(testing::recordStreams(), ::testing::ElementsAre("system sound"));
  QTest::qWait(2000);
  runTask(recorder->stop());
  EXPECT_THAT(toneReadings(testing::takeSound(take()), kToneHz, 0.2, 1.8), kOneTone);
}

// Another output made the default mid-take, and the player moved to it: the system sound
// follows, after the new output's monitor has begun to deliver.
TEST_F(RecorderSoundDevicesTest, TheSystemSoundFollowsANewDefaultOutput) {
  addOutput("brevanta_other");
  Tone tone(14);
  ASSERT_TRUE(tone.playing());
  auto recorder = startAfterListening(false);
  QTest::qWait(1500);
  pactl({"set-default-sink", "brevanta_other"});
  const QByteArray player = pactl({"list", "short", "sink-inputs"}).split('\t').value(0);
  pactl({"move-sink-input", player, "brevanta_other"});
  QTest::qWait(4500);
  const RecordingResult result = runTask(recorder->stop());
  const std::vector<float> sound = testing::takeSound(take());
  const double end = double(result.durationMs) / 1000;
  EXPECT_THAT(toneReadings(sound, kToneHz, 0.2, 1.4), kOneTone) << "before the change";
  EXPECT_THAT(toneReadings(sound, kToneHz, 1.5 + 2.5, end - 0.2), kOneTone)
      << "after the change";
}

}  // namespace
}  // namespace host
