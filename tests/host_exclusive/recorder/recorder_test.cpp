// Recording under the test desktop: a private X server and a sound server whose default
// sink is a null sink and whose default source is a 440 Hz sine.
#include "host/recorder/recorder.h"

#include <sys/resource.h>

#include <array>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/contract/capture_error.h"
#include "host/recorder/part_recovery.h"
#include "host/desktop/shareable_content.h"
#include "host/media/exporter.h"
#include "support/run_task.h"
#include "tests/host/media/media_fixtures.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::runTask;

QByteArray run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(60000);
  return process.readAllStandardOutput();
}

nlohmann::json probe(const fs::path& file) {
  return nlohmann::json::parse(run("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                                                "stream=codec_name,codec_type,width,height,"
                                                "sample_rate,channels,nb_read_frames:"
                                                "format=duration",
                                                "-of", "json", QString::fromStdString(file)})
                                   .toStdString());
}

const nlohmann::json* streamOf(const nlohmann::json& probed, const std::string& type) {
  for (const auto& stream : probed["streams"]) {
    if (stream["codec_type"] == type) return &stream;
  }
  return nullptr;
}

// Root mean square of the take's sound near `frequency` (Hz), decoded to mono.
double soundLevel(const fs::path& file, int frequency) {
  const QString band = QString("bandpass=f=%1:width_type=q:width=8").arg(frequency);
  const QByteArray pcm = run("ffmpeg", {"-v", "error", "-i", QString::fromStdString(file), "-map",
                                        "0:a:0", "-ac", "1", "-af", band, "-f", "s16le", "-"});
  const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.constData());
  const auto count = static_cast<std::size_t>(pcm.size()) / 2;
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
  return count == 0 ? 0 : std::sqrt(sum / double(count)) / 32768.0;
}

// Writes beyond `bytes` into any file fail (EFBIG) while this lives, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &previous_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
};

std::string failureOf(QCoro::Task<void> task) {
  try {
    runTask(std::move(task));
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no failure";
}

class RecorderTest : public ::testing::Test {
 protected:
  fs::path take() const { return fs::path(folder_.path().toStdString()) / "Brevanta 2026-12-12 at 10.04.05.mp4"; }
  fs::path part(std::size_t n) const { return recordingPartPath(take(), n); }

  StartRequest displayRequest() const {
    StartRequest request;
    request.kind = "display";
    request.id = queryShareableContent().displays.at(0).id;
    request.mic = true;
    request.systemAudio = true;
    request.path = take().string();
    request.maxEdge = 1280;
    return request;
  }

  std::shared_ptr<Recorder> start(StartRequest request) {
    return runTask(Recorder::start(std::move(request), join(), claims_));
  }

  // The exporter's join, noting what it was given.
  JoinParts join() {
    return [this](const std::vector<fs::path>& parts, const fs::path& target) {
      joined_ = parts;
      Exporter::concat(parts, target);
    };
  }

  std::vector<fs::path> filesInFolder() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder_.path().toStdString())) {
      files.push_back(entry.path().filename());
    }
    return files;
  }

  QTemporaryDir folder_;
  std::vector<fs::path> joined_;
  std::shared_ptr<TakeClaims> claims_ = TakeClaims::create();
};

TEST(RecordingPartPath, ReplacesTheExtensionOrAppends) {
  EXPECT_EQ(recordingPartPath("/m/Brevanta 2025-03-02 at 10.04.05.mp4", 0),
            "/m/Brevanta 2025-03-02 at 10.04.05.recording-part-0.mp4");
  EXPECT_EQ(recordingPartPath("/m/take.mov", 12), "/m/take.recording-part-12.mp4");
  EXPECT_EQ(recordingPartPath("/m/take", 1), "/m/take.recording-part-1.mp4");
}

TEST_F(RecorderTest, OnePartIsSettledIntoAPlayableTake) {
  std::ofstream(take()) << "an older file at the take's path is replaced";
  // From the start's request to the stop's: the microphone, which delivers two seconds at a
  // time, holds nothing up.
  QElapsedTimer clock;
  clock.start();
  auto recorder = start(displayRequest());
  EXPECT_EQ(recorder->parts(), std::vector<fs::path>{part(0)});
  QTest::qWait(3000);
  const std::int64_t recordedMs = clock.elapsed();
  const RecordingResult result = runTask(recorder->stop());

  EXPECT_EQ(result.path, take().string());
  EXPECT_EQ(result.width, 1280);
  EXPECT_EQ(result.height, 720);
  // The take's own duration, truncated to milliseconds; near the time recorded (tests that
  // run beside this one can starve the grabber of a few frames at its end).
  const nlohmann::json probed = probe(take());
  EXPECT_EQ(result.durationMs,
            std::int64_t(std::stod(probed["format"]["duration"].get<std::string>()) * 1000));
  EXPECT_NEAR(double(result.durationMs), double(recordedMs), 300.0);
  EXPECT_TRUE(joined_.empty()) << "the one part is moved, not joined";
  EXPECT_EQ(filesInFolder(), std::vector<fs::path>{take().filename()});
  const auto* video = streamOf(probed, "video");
  const auto* sound = streamOf(probed, "audio");
  ASSERT_TRUE(video && sound) << probed.dump();
  EXPECT_EQ((*video)["codec_name"], "h264");
  EXPECT_EQ((*video)["width"], 1280);
  EXPECT_EQ((*video)["height"], 720);
  EXPECT_EQ((*sound)["codec_name"], "aac");
  EXPECT_EQ((*sound)["sample_rate"], "48000");
  EXPECT_EQ((*sound)["channels"], 2);
  // The part made a regular MP4 where it lies: its fragments are all in one media data box
  // and one index of every sample follows, which players and browsers seek with.
  EXPECT_EQ(media_fixtures::topLevelBoxTypes(take()), (std::vector<std::string>{"ftyp", "mdat", "moov"}));
}

// What a killed program leaves: the part's bytes on disk while it is being written.
TEST_F(RecorderTest, APartOnDiskIsPlayableWhileBeingWritten) {
  auto recorder = start(displayRequest());
  QTest::qWait(3000);
  const fs::path snapshot = fs::path(folder_.path().toStdString()) / "killed.mp4";
  fs::copy_file(part(0), snapshot);
  runTask(recorder->stop());

  QProcess decode;
  decode.start("ffmpeg", {"-v", "error", "-i", QString::fromStdString(snapshot), "-f", "null", "-"});
  ASSERT_TRUE(decode.waitForFinished(60000));
  EXPECT_EQ(decode.exitCode(), 0) << decode.readAllStandardError().toStdString();
  const nlohmann::json probed = probe(snapshot);
  ASSERT_NE(streamOf(probed, "video"), nullptr);
  ASSERT_NE(streamOf(probed, "audio"), nullptr);
  const int frames = std::stoi((*streamOf(probed, "video"))["nb_read_frames"].get<std::string>());
  // Completed fragments of about a second each are on disk; what the encoder still holds is
  // not (more of it when other tests load the machine).
  EXPECT_GE(frames, 25);
}

TEST_F(RecorderTest, PausedStretchesBecomePartsJoinedInOrder) {
  auto recorder = start(displayRequest());
  QTest::qWait(1000);
  runTask(recorder->pause());
  QTest::qWait(700);  // not recorded
  recorder->resume();
  QTest::qWait(1000);
  runTask(recorder->pause());
  recorder->resume();
  QTest::qWait(1000);
  const RecordingResult result = runTask(recorder->stop());

  EXPECT_EQ(joined_, (std::vector<fs::path>{part(0), part(1), part(2)}));
  EXPECT_EQ(filesInFolder(), std::vector<fs::path>{take().filename()});
  EXPECT_GT(result.durationMs, 2700);
  EXPECT_LT(result.durationMs, 3500) << "the paused stretch is not in the take";
}

TEST_F(RecorderTest, PauseAndResumeFollowTheRecordingsState) {
  auto recorder = start(displayRequest());
  QTest::qWait(500);

  recorder->resume();  // recording already: nothing happens
  EXPECT_EQ(recorder->parts().size(), 1u);

  // A second pause while one is pending, and a pause while paused, are refused.
  auto first = recorder->pause();
  EXPECT_EQ(failureOf(recorder->pause()), "Nothing to pause.");
  runTask(std::move(first));
  EXPECT_EQ(failureOf(recorder->pause()), "Nothing to pause.");
  EXPECT_FALSE(fs::exists(part(1)));

  // Stopped while paused: the stream ends without a finish wait, the part is settled.
  const RecordingResult result = runTask(recorder->stop());
  EXPECT_EQ(filesInFolder(), std::vector<fs::path>{take().filename()});
  EXPECT_EQ(result.path, take().string());
  EXPECT_THROW(recorder->resume(), CaptureError);
  EXPECT_EQ(failureOf([&]() -> QCoro::Task<void> { co_await recorder->stop(); }()),
            "No recording is running.");
}

// The folder takes no new part between the pause and the resume.
TEST_F(RecorderTest, AResumeWhosePartCannotBeCreatedFailsAndTheStopKeepsThePartsSoFar) {
  auto recorder = start(displayRequest());
  QTest::qWait(1000);
  runTask(recorder->pause());
  fs::create_directory(part(1));  // what takes the next part's name cannot be replaced

  try {
    recorder->resume();
    ADD_FAILURE() << "the resume succeeded";
  } catch (const std::exception& failure) {
    EXPECT_THAT(failure.what(), testing::HasSubstr(part(1).string()));
  }
  EXPECT_EQ(failureOf(recorder->pause()), "Nothing to pause.") << "still paused";
  const RecordingResult result = runTask(recorder->stop());
  EXPECT_TRUE(joined_.empty()) << "the one part is moved";
  EXPECT_TRUE(fs::is_regular_file(take()));
  EXPECT_GT(result.durationMs, 500);
  EXPECT_TRUE(fs::is_directory(part(1)));
  EXPECT_EQ(filesInFolder().size(), 2u) << "the take, and what was in the part's way";
}

// The mark the application takes when the pause is answered is where the part ends.
TEST_F(RecorderTest, APauseIsAnsweredWhereItsPartEnds) {
  StartRequest request = displayRequest();
  auto recorder = start(request);
  QElapsedTimer recorded;  // the recorded time, as the application counts it
  recorded.start();
  QTest::qWait(2000);
  runTask(recorder->pause());
  const std::int64_t markMs = recorded.elapsed();
  QTest::qWait(500);
  const RecordingResult result = runTask(recorder->stop());
  ASSERT_EQ(filesInFolder(), std::vector<fs::path>{take().filename()});
  // Within a frame interval, and as much again for the moment between the grabber's first
  // frame and the start's answer.
  EXPECT_NEAR(double(result.durationMs), double(markMs), 2 * 1000.0 / double(request.fps));
}

// A part that cannot be written any further: a file size limit stands in for a full disk.
TEST_F(RecorderTest, AFailedWriteEndsCaptureAndTheStopKeepsWhatWasWritten) {
  std::optional<std::string> failure;
  std::shared_ptr<Recorder> recorder;
  {
    const FileSizeLimit limit(96 * 1024);
    recorder = start(displayRequest());
    recorder->setEndHandler([&](const RecordingEnd& end) {
      EXPECT_EQ(end.code, "write_failed");
      failure = end.message;
    });
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return failure.has_value(); }, 60s));
  }
  // The take the user knows, not the part file that the stop turns into it.
  EXPECT_THAT(*failure, testing::HasSubstr("'" + take().string() + "'"));
  EXPECT_THAT(*failure, testing::HasSubstr("File too large"));
  const auto written = fs::file_size(part(0));
  QTest::qWait(1500);
  EXPECT_EQ(fs::file_size(part(0)), written) << "capture has ended";
  try {
    recorder->resume();
    ADD_FAILURE() << "resumed after a failed write";
  } catch (const std::exception& error) {
    EXPECT_EQ(error.what(), *failure);
  }

  const RecordingResult result = runTask(recorder->stop());
  EXPECT_EQ(filesInFolder(), std::vector<fs::path>{take().filename()});
  EXPECT_GT(result.durationMs, 0);
  QProcess decode;
  decode.start("ffmpeg", {"-v", "error", "-i", QString::fromStdString(take()), "-f", "null", "-"});
  ASSERT_TRUE(decode.waitForFinished(60000));
  EXPECT_EQ(decode.exitCode(), 0) << decode.readAllStandardError().toStdString();
}

TEST_F(RecorderTest, AStartOnAFullDiskFailsWithTheReason) {
  fs::create_symlink("/dev/full", part(0));
  const std::string failure = failureOf(
      [&]() -> QCoro::Task<void> { co_await Recorder::start(displayRequest(), join()); }());
  EXPECT_THAT(failure, testing::HasSubstr(part(0).string()));
  EXPECT_THAT(failure, testing::HasSubstr("No space left on device"));
}

// Recovery runs beside a recording: the recording's parts are not leftovers.
TEST_F(RecorderTest, ARecoveryLeavesTheRunningRecordingAlone) {
  auto recorder = start(displayRequest());
  QTest::qWait(1000);
  runTask(recorder->pause());
  EXPECT_TRUE(recoverParts(folder_.path().toStdString(), join(), *claims_).empty());
  EXPECT_TRUE(fs::exists(part(0)));
  EXPECT_FALSE(fs::exists(take()));
  runTask(recorder->stop());
  EXPECT_TRUE(fs::exists(take()));
}

TEST_F(RecorderTest, MissingPartsAreSkippedAndNoneLeftFails) {
  auto recorder = start(displayRequest());
  QTest::qWait(500);
  runTask(recorder->pause());
  fs::remove(part(0));
  recorder->resume();
  QTest::qWait(800);
  runTask(recorder->stop());
  EXPECT_TRUE(joined_.empty()) << "the one part left is moved";
  EXPECT_EQ(filesInFolder(), std::vector<fs::path>{take().filename()});

  fs::remove(take());
  auto second = start(displayRequest());
  QTest::qWait(500);
  runTask(second->pause());
  fs::remove(part(0));
  EXPECT_EQ(failureOf([&]() -> QCoro::Task<void> { co_await second->stop(); }()),
            "Recording file was not written.");
  EXPECT_FALSE(fs::exists(take()));
}

TEST_F(RecorderTest, ZeroFramesPerSecondRecordsOneFrameASecond) {
  StartRequest request = displayRequest();
  request.fps = 0;
  request.mic = false;
  request.systemAudio = false;
  auto recorder = start(request);
  QTest::qWait(3500);
  runTask(recorder->stop());
  const nlohmann::json probed = probe(take());
  ASSERT_EQ(probed["streams"].size(), 1u) << "no sound was asked for";
  const int frames = std::stoi(probed["streams"][0]["nb_read_frames"].get<std::string>());
  EXPECT_GE(frames, 3);
  EXPECT_LE(frames, 5);
}

const QColor kRed(250, 20, 20);

// A window of one colour on screen, shown until the end of the test; its frame in the root
// window.
class PlainWindow {
 public:
  explicit PlainWindow(const QColor& colour = kRed) {
    QPalette palette;
    palette.setColor(QPalette::Window, colour);
    widget_.setPalette(palette);
    widget_.setAutoFillBackground(true);
    // Above other tests' windows, which would show in a grab of the area.
    widget_.setWindowFlag(Qt::WindowStaysOnTopHint);
    widget_.resize(400, 300);
    widget_.show();
  }
  QWidget& widget() { return widget_; }
  std::uint32_t id() { return static_cast<std::uint32_t>(widget_.winId()); }
  // Waits until the window manager lists it at a frame that `placed` accepts, then gives it
  // a moment to paint. The test desktop is not scaled, so its pixels are points too.
  std::optional<PixelRect> frame(
      const std::function<bool(const PixelRect&)>& placed = [](const PixelRect&) { return true; }) {
    std::optional<PixelRect> found;
    testing_support::processEventsUntil([&] {
      for (const auto& w : queryShareableContent().windows) {
        if (w.id == id() && placed(w.frame)) found = w.frame;
      }
      return found.has_value();
    });
    QTest::qWait(300);
    return found;
  }

 private:
  QWidget widget_;
};

// The pixel at (x, y) of the take's frame at `seconds`, as red, green, blue.
std::array<int, 3> pixelAt(const fs::path& take, int width, int height, int x, int y,
                           double seconds = 1) {
  const QByteArray rgb =
      run("ffmpeg", {"-v", "error", "-ss", QString::number(seconds), "-i",
                     QString::fromStdString(take), "-frames:v", "1", "-f", "rawvideo",
                     "-pix_fmt", "rgb24", "-"});
  if (rgb.size() != width * height * 3) return {-1, -1, -1};
  const auto at = (y * width + x) * 3;
  return {std::uint8_t(rgb[at]), std::uint8_t(rgb[at + 1]), std::uint8_t(rgb[at + 2])};
}

// Whether a decoded pixel is `colour`, within what the encoding changes.
testing::AssertionResult isColour(const std::array<int, 3>& pixel, const QColor& colour) {
  const int expected[] = {colour.red(), colour.green(), colour.blue()};
  for (int channel = 0; channel < 3; ++channel) {
    if (std::abs(pixel[channel] - expected[channel]) > 12) {
      return testing::AssertionFailure() << "(" << pixel[0] << ", " << pixel[1] << ", "
                                         << pixel[2] << ") is not " << colour.name().toStdString();
    }
  }
  return testing::AssertionSuccess();
}

StartRequest windowRequest(StartRequest request, std::uint32_t window) {
  request.kind = "window";
  request.id = window;
  return request;
}

TEST_F(RecorderTest, RecordsOneWindowAtItsOwnSize) {
  PlainWindow window;
  ASSERT_TRUE(window.frame());
  auto recorder = start(windowRequest(displayRequest(), window.id()));
  QTest::qWait(1500);
  const RecordingResult result = runTask(recorder->stop());
  EXPECT_EQ(result.width, 400);
  EXPECT_EQ(result.height, 300);
  // Away from the pointer, drawn mid-window.
  EXPECT_TRUE(isColour(pixelAt(take(), 400, 300, 40, 40), kRed));
}

// What covers the window, our own windows included, is not in its recording.
TEST_F(RecorderTest, ACoveredWindowRecordsWhole) {
  QCursor::setPos(0, 0);  // the pointer is drawn in, when over the window
  PlainWindow red;
  const std::optional<PixelRect> frame = red.frame();
  ASSERT_TRUE(frame);
  PlainWindow blue(QColor(20, 20, 250));
  blue.widget().move(int(frame->x + 200), int(frame->y));
  blue.widget().raise();
  ASSERT_TRUE(blue.frame([&](const PixelRect& f) { return f.x >= frame->x + 200; }));
  const QPoint covered(int(frame->x + 300), int(frame->y + 150));
  ASSERT_NE(QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(covered), kRed);

  auto recorder = start(windowRequest(displayRequest(), red.id()));
  QTest::qWait(1500);
  runTask(recorder->stop());
  EXPECT_TRUE(isColour(pixelAt(take(), 400, 300, 300, 150), kRed)) << "the covered half";
  EXPECT_TRUE(isColour(pixelAt(take(), 400, 300, 100, 150), kRed));
}

// The take keeps its size; the resized window's picture fits into it whole.
TEST_F(RecorderTest, AWindowResizedWhileRecordedIsFollowed) {
  QCursor::setPos(0, 0);
  PlainWindow red;
  const std::optional<PixelRect> frame = red.frame();
  ASSERT_TRUE(frame);
  auto recorder = start(windowRequest(displayRequest(), red.id()));
  QTest::qWait(1000);
  red.widget().resize(800, 300);
  ASSERT_TRUE(red.frame([](const PixelRect& f) { return f.width == 800; }));
  QTest::qWait(700);
  const RecordingResult result = runTask(recorder->stop());
  ASSERT_EQ(result.width, 400);
  ASSERT_EQ(result.height, 300);

  EXPECT_TRUE(isColour(pixelAt(take(), 400, 300, 200, 20, 0.5), kRed));
  // Twice as wide: half as high, between black bands.
  const double end = double(result.durationMs) / 1000 - 0.3;
  EXPECT_TRUE(isColour(pixelAt(take(), 400, 300, 200, 20, end), QColor(Qt::black)));
  EXPECT_TRUE(isColour(pixelAt(take(), 400, 300, 200, 150, end), kRed));
  EXPECT_TRUE(isColour(pixelAt(take(), 400, 300, 200, 280, end), QColor(Qt::black)));
}

// Taken off the screen, the window keeps its last picture; back on it, what it shows now.
TEST_F(RecorderTest, AWindowShownAgainIsRecordedAsItIsThen) {
  QCursor::setPos(0, 0);
  PlainWindow window;
  ASSERT_TRUE(window.frame());
  auto recorder = start(windowRequest(displayRequest(), window.id()));
  QTest::qWait(1000);
  window.widget().hide();
  QPalette green;
  green.setColor(QPalette::Window, QColor(20, 250, 20));
  window.widget().setPalette(green);
  QTest::qWait(500);
  window.widget().show();
  ASSERT_TRUE(window.frame());
  QTest::qWait(700);
  const RecordingResult result = runTask(recorder->stop());

  EXPECT_TRUE(isColour(pixelAt(take(), 400, 300, 200, 150, 1.3), kRed)) << "while hidden";
  const double end = double(result.durationMs) / 1000 - 0.3;
  EXPECT_TRUE(isColour(pixelAt(take(), 400, 300, 200, 150, end), QColor(20, 250, 20)));
}

TEST_F(RecorderTest, RecordsARegionMeasuredFromTheDisplaysTopLeft) {
  PlainWindow window;
  const std::optional<PixelRect> frame = window.frame();
  ASSERT_TRUE(frame);
  StartRequest request = displayRequest();
  request.kind = "region";
  request.region = RegionRect{frame->x + 50, frame->y + 40, 201, 151};
  auto recorder = start(request);
  QTest::qWait(1500);
  const RecordingResult result = runTask(recorder->stop());
  EXPECT_EQ(result.width, 200);
  EXPECT_EQ(result.height, 150);
  EXPECT_TRUE(isColour(pixelAt(take(), 200, 150, 10, 10), kRed));
}

// A 3 kHz tone is played into the default sink throughout; the default source is a 440 Hz
// sine. (Other tests may play into the sink at the same time, so only the microphone's
// recording is checked for what must not be in it.)
TEST_F(RecorderTest, SoundComesFromTheSystemAndTheMicrophone) {
  struct Case {
    const char* name;
    bool systemAudio;
    bool mic;
  };
  const Case cases[] = {
      {"system sound", true, false},
      {"microphone alone", false, true},
      {"both, mixed", true, true},
  };
  for (const Case& c : cases) {
    StartRequest request = displayRequest();
    request.systemAudio = c.systemAudio;
    request.mic = c.mic;
    auto recorder = start(request);
    QProcess tone;
    tone.start("ffmpeg", {"-v", "error", "-re", "-f", "lavfi", "-i", "sine=frequency=3000:duration=2",
                          "-f", "pulse", "-buffer_duration", "100", "default"});
    QTest::qWait(2000);
    tone.waitForFinished(5000);
    runTask(recorder->stop());
    const double toneLevel = soundLevel(take(), 3000);
    const double sineLevel = soundLevel(take(), 440);
    if (c.systemAudio) {
      EXPECT_GT(toneLevel, 0.04) << c.name;
    } else {
      EXPECT_LT(toneLevel, 0.015) << c.name;  // the sine's own leak through the band
    }
    if (c.mic) {
      EXPECT_GT(sineLevel, 0.03) << c.name;
    }
    fs::remove(take());
  }
}

TEST_F(RecorderTest, AStartForAGoneSourceFailsAndLeavesNothing) {
  StartRequest display = displayRequest();
  display.id = 12345;
  EXPECT_EQ(failureOf([&]() -> QCoro::Task<void> { co_await Recorder::start(display, join()); }()),
            "Display no longer available.");
  StartRequest window = displayRequest();
  window.kind = "window";
  window.id = 1;
  EXPECT_EQ(failureOf([&]() -> QCoro::Task<void> { co_await Recorder::start(window, join()); }()),
            "Window no longer available \u2014 was it closed?");
  EXPECT_TRUE(filesInFolder().empty());
}

// The recorded window closing ends the take there, as a stop would: the stop then saves
// what was recorded up to the close.
TEST_F(RecorderTest, AClosedWindowEndsTheTakeWhereItClosed) {
  auto window = std::make_unique<PlainWindow>();
  ASSERT_TRUE(window->frame());
  auto recorder = start(windowRequest(displayRequest(), window->id()));
  std::optional<RecordingEnd> end;
  recorder->setEndHandler([&](const RecordingEnd& e) { end = e; });
  QTest::qWait(1500);
  window.reset();
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return end.has_value(); }, 10s));
  EXPECT_EQ(*end, (RecordingEnd{"window_closed",
                                "The recorded window closed, so the take ended there."}));
  QTest::qWait(1500);  // recorded on: nothing of this belongs to the take
  EXPECT_EQ(failureOf(recorder->pause()), end->message);

  const RecordingResult result = runTask(recorder->stop());
  EXPECT_EQ(filesInFolder(), std::vector<fs::path>{take().filename()});
  EXPECT_GE(result.durationMs, 1200);
  EXPECT_LE(result.durationMs, 2000) << "the take ends where the window closed";
  const double probed = std::stod(probe(take())["format"]["duration"].get<std::string>());
  EXPECT_NEAR(probed * 1000, double(result.durationMs), 100);
}

}  // namespace
}  // namespace host
