#pragma once

// The test desktop's sound server as the sound tests drive it: what plays into its null
// sink is recorded from the sink's monitor, and its default source is a 440 Hz sine that
// delivers two seconds of sound at a time (a slow microphone).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include "host/desktop/shareable_content.h"
#include "host/recorder/recorder.h"
#include "host/recorder/system_sound_standby.h"
#include "host/recorder/take_sound.h"
#include "support/run_task.h"

namespace host::testing {

inline constexpr double kToneHz = 1000;
inline constexpr double kMicHz = 440;

// Runs pactl with `arguments`; gives its standard output.
inline QByteArray pactl(const QStringList& arguments) {
  QProcess run;
  run.start("pactl", arguments);
  run.waitForFinished(5000);
  return run.readAllStandardOutput();
}

// A tone of kToneHz played into the default sink for `seconds`, as a media player plays:
// with the sound server's default buffering. Returns once the server plays it.
class Tone {
 public:
  explicit Tone(int seconds) {
    player_.start("ffmpeg", {"-v", "error", "-re", "-f", "lavfi", "-i",
                             QString("sine=frequency=%1:duration=%2").arg(kToneHz).arg(seconds),
                             "-f", "pulse", "default"});
    playing_ = testing_support::processEventsUntil(
        [] { return !pactl({"list", "short", "sink-inputs"}).trimmed().isEmpty(); });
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

// A recording of the first display with its system sound, and the microphone if `mic`,
// into `take`.
inline StartRequest displayWithSound(bool mic, const std::filesystem::path& take) {
  StartRequest request;
  request.kind = "display";
  request.id = queryShareableContent().displays.at(0).id;
  request.mic = mic;
  request.systemAudio = true;
  request.path = take.string();
  request.maxEdge = 640;
  return request;
}

// What the computer plays, listened to as while the palette shows a source with system
// audio on, for longer than a player's buffer, which a feed opened now leaves silent.
inline std::shared_ptr<SoundFeed> listenedAWhile(SystemSoundStandby& standby) {
  standby.setWanted(true);
  if (!testing_support::processEventsUntil([&] { return standby.feed() != nullptr; })) {
    ADD_FAILURE() << "the system sound could not be listened to";
  }
  QTest::qWait(2500);
  return standby.feed();
}

// The names of the sound server's record streams of this program ("system sound",
// "microphone"), in its order.
inline std::vector<std::string> recordStreams() {
  std::vector<std::string> names;
  for (const QByteArray& line : pactl({"list", "source-outputs"}).split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith("media.name = ")) {
      names.push_back(trimmed.mid(14, trimmed.size() - 15).toStdString());
    }
  }
  return names;
}

// The readings of a steady tone, stretch by stretch, from `from` to `to` seconds.
inline std::vector<ToneReading> toneReadings(const std::vector<float>& sound, double hz,
                                             double from, double to) {
  ToneBreakFinder finder(hz);
  finder.feed(sound.data(), std::min(sound.size(), std::size_t(to * kTakeSoundRate)));
  const auto& all = finder.readings();
  return {all.begin() + std::ptrdiff_t(std::min(from * 50, double(all.size()))), all.end()};
}

}  // namespace host::testing
