// The whole road of a take through the real program, driven over its control socket:
// record the display with microphone and system sound, pause and resume, stop; then
// transcribe, export a cut, a share folder and a preview, list the takes, and quit by
// closing the window. The desktop of the tests plays a 440 Hz sine as the microphone; a
// 3 kHz tone and a spoken sentence go into the default sink, whose monitor is the system
// sound.
#include <algorithm>
#include <filesystem>
#include <regex>

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/json.h"
#include "e2e/brevanta_process.h"
#include "e2e/media_check.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using base::Json;

constexpr int kToneHz = 3000;
constexpr int kMicrophoneHz = 440;

// Plays into the default sink of the test's sound server until destroyed.
class SinkPlayer {
 public:
  explicit SinkPlayer(const QStringList& input) {
    QStringList arguments{"-v", "error", "-nostdin", "-re"};
    arguments << input << QStringList{"-f", "pulse", "-buffer_duration", "100", "default"};
    player_.start("ffmpeg", arguments);
  }
  ~SinkPlayer() {
    player_.kill();
    player_.waitForFinished();
  }
  SinkPlayer(const SinkPlayer&) = delete;
  SinkPlayer& operator=(const SinkPlayer&) = delete;

 private:
  QProcess player_;
};

// The recorded size of the test display: its pixels, the longer edge capped at 1920 by
// scaling both, each rounded down to an even number.
std::pair<int, int> expectedPixelSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize pixels = screen->geometry().size() * screen->devicePixelRatio();
  double width = pixels.width();
  double height = pixels.height();
  const double longer = std::max(width, height);
  if (longer > 1920) {
    width = width * 1920 / longer;
    height = height * 1920 / longer;
  }
  return {static_cast<int>(width) / 2 * 2, static_cast<int>(height) / 2 * 2};
}

fs::path sidecarOf(const fs::path& media) {
  fs::path sidecar = media;
  sidecar.replace_extension(".quorvane.json");
  return sidecar;
}

Json readJsonFile(const fs::path& path) { return base::parseJson(base::readFile(path)); }

long long modifiedMs(const fs::path& file) {
  const auto since = fs::last_write_time(file).time_since_epoch();
  const auto system = std::chrono::file_clock::to_sys(fs::file_time_type(since));
  return std::chrono::floor<std::chrono::milliseconds>(system).time_since_epoch().count();
}

TEST(MainRoadTest, RecordPauseStopThenTranscribeExportShareListAndQuit) {
  QTemporaryDir fixtures;
  ASSERT_TRUE(fixtures.isValid());
  const QString speech = fixtures.filePath("speech.wav");
  runProgram("espeak-ng", {"-s", "140", "-w", speech,
                           "Hello world. This recording shows the main road of a take."});

  auto brevanta = BrevantaProcess::start();
  ControlClient control = brevanta->connect();

  const Json status = brevanta->settledStatus();
  EXPECT_EQ(status["phase"], "idle") << brevanta->output();
  EXPECT_EQ(status["elapsedMs"], 0);
  EXPECT_TRUE(status["lastSavedPath"].is_null());

  const Json sources = control.result("sources.list");
  ASSERT_TRUE(sources.is_array() && !sources.empty()) << sources.dump();
  EXPECT_EQ(status["selectedSource"],
            Json({{"kind", sources[0]["kind"]}, {"label", sources[0]["label"]}}));
  EXPECT_TRUE(std::any_of(sources.begin(), sources.end(),
                          [](const Json& source) { return source["kind"] == "display"; }))
      << sources.dump();

  // Record: about 4 s, a pause, then about 2 s more.
  SinkPlayer tone({"-f", "lavfi", "-i", QString("sine=frequency=%1:duration=60").arg(kToneHz)});
  EXPECT_EQ(control.result("record.start",
                           {{"kind", "display"}, {"mic", true}, {"systemAudio", true}}),
            Json({{"recording", true}}));
  {
    SinkPlayer voice({"-i", speech});
    brevanta->waitForRecordedTime(4000);
  }
  EXPECT_EQ(control.result("record.pause"), Json({{"paused", true}}));
  EXPECT_EQ(control.result("record.pause"), Json({{"paused", false}}));
  brevanta->waitForRecordedTime(6000);
  const Json stopped = control.result("record.stop");
  ASSERT_TRUE(stopped["savedPath"].is_string()) << stopped.dump() << brevanta->output();

  const fs::path take = stopped["savedPath"].get<std::string>();
  EXPECT_EQ(take.parent_path(), brevanta->recordingsDir());
  EXPECT_TRUE(std::regex_match(take.filename().string(),
                               std::regex(R"(Brevanta \d{4}-\d\d-\d\d at \d\d\.\d\d\.\d\d\.mp4)")))
      << take;
  const Json idle = control.result("status");
  EXPECT_EQ(idle["phase"], "idle");
  EXPECT_EQ(idle["lastSavedPath"], take.string());
  for (const auto& entry : fs::directory_iterator(brevanta->recordingsDir())) {
    EXPECT_EQ(entry.path().string().find(".recording-part-"), std::string::npos)
        << "part left behind: " << entry.path();
  }

  // The take: H.264 at the display's size and AAC holding both sounds.
  const MediaReading media = readMedia(take);
  const auto [width, height] = expectedPixelSize();
  EXPECT_EQ(media.videoCodec, "h264");
  EXPECT_EQ(media.audioCodec, "aac");
  EXPECT_EQ(media.width, width);
  EXPECT_EQ(media.height, height);
  EXPECT_EQ(media.sampleRate, 48000);
  EXPECT_EQ(media.channels, 2);
  EXPECT_GT(media.videoFrames, 0);
  EXPECT_GT(soundLevel(take, kToneHz), 0.02) << "system sound";
  EXPECT_GT(soundLevel(take, kMicrophoneHz), 0.02) << "microphone";

  // Its first sidecar: two kept segments meeting at the pause.
  const fs::path sidecarPath = sidecarOf(take);
  ASSERT_TRUE(base::fileExists(sidecarPath));
  const Json sidecar = readJsonFile(sidecarPath);
  const long long durationMs = sidecar["media"]["durationMs"];
  EXPECT_EQ(sidecar["generator"], "brevanta/0.1.0");
  EXPECT_EQ(sidecar["media"]["file"], take.filename().string());
  EXPECT_NEAR(double(durationMs), double(media.durationMs), 100.0);
  EXPECT_GE(durationMs, 5000) << "about 6 s were recorded";
  const Json& recording = sidecar["recording"];
  ASSERT_EQ(recording["pauses"].size(), 1u) << recording.dump();
  const long long pauseMs = recording["pauses"][0]["atMs"];
  EXPECT_GE(pauseMs, 4000);
  EXPECT_LT(pauseMs, durationMs);
  EXPECT_EQ(recording, Json({{"capture", "display"},
                             {"video", {{"width", width}, {"height", height}}},
                             {"pauses", Json::array({{{"atMs", pauseMs}}})},
                             {"scraps", Json::array()}}));
  EXPECT_EQ(sidecar["segments"],
            Json::array({{{"id", "seg_01"}, {"sourceInMs", 0}, {"sourceOutMs", pauseMs},
                          {"state", "kept"}, {"title", nullptr}},
                         {{"id", "seg_02"}, {"sourceInMs", pauseMs}, {"sourceOutMs", durationMs},
                          {"state", "kept"}, {"title", nullptr}}}));
  EXPECT_EQ(sidecar["order"], Json::array({"seg_01", "seg_02"}));
  EXPECT_TRUE(sidecar["createdAt"].is_string());

  // Transcription: the spoken sentence becomes cues in the sidecar.
  const Json transcribed = control.result("transcribe", {{"take", take.string()}});
  ASSERT_TRUE(transcribed["cues"].is_number_integer()) << transcribed.dump();
  EXPECT_GE(transcribed["cues"].get<int>(), 1);
  EXPECT_EQ(readJsonFile(sidecarPath)["transcript"]["cues"].size(),
            transcribed["cues"].get<std::size_t>());

  // A cut file beside the take, named after it; the sidecar path opens the take too.
  const Json cut = control.result("export.file", {{"take", sidecarPath.string()}});
  const fs::path cutPath = cut["path"].get<std::string>();
  const std::string takeName = take.stem().string();
  EXPECT_EQ(cutPath, take.parent_path() / (takeName + " \u2014 cut.mp4"));
  const MediaReading cutMedia = readMedia(cutPath);
  EXPECT_EQ(cutMedia.videoCodec, "h264");
  EXPECT_EQ(cutMedia.audioCodec, "aac");
  EXPECT_NEAR(double(cutMedia.durationMs), double(durationMs), 300.0);
  EXPECT_EQ(decodeErrors(cutPath), "");
  EXPECT_EQ(brevanta->output().find("the whole cut re-encoded"), std::string::npos)
      << "a recording's picture is copied, not re-encoded:\n" << brevanta->output();

  // A share folder with the video and its player page.
  const Json share = control.result("export.share", {{"take", take.string()}});
  const fs::path sharePath = share["path"].get<std::string>();
  EXPECT_EQ(sharePath, take.parent_path() / (takeName + " \u2014 share"));
  EXPECT_EQ(readMedia(sharePath / "video.mp4").videoCodec, "h264");
  ASSERT_TRUE(base::fileExists(sharePath / "index.html"));
  EXPECT_NE(base::readFile(sharePath / "index.html").find("video.mp4"), std::string::npos);

  // A preview leaves no record of its own.
  const Json preview = control.result("export.preview", {{"take", take.string()}});
  const fs::path previewPath = preview["path"].get<std::string>();
  EXPECT_NE(previewPath.filename().string().find("brevanta-preview-"), std::string::npos);
  EXPECT_EQ(readMedia(previewPath).videoCodec, "h264");

  const Json exports = readJsonFile(sidecarPath)["handoff"]["exports"];
  ASSERT_EQ(exports.size(), 2u) << exports.dump();
  EXPECT_EQ(exports[0]["kind"], "file");
  EXPECT_EQ(exports[0]["path"], cutPath.string());
  EXPECT_EQ(exports[1]["kind"], "own-cloud");
  EXPECT_EQ(exports[1]["path"], sharePath.string());
  EXPECT_TRUE(exports[0]["renderedAt"].is_string() && exports[1]["renderedAt"].is_string());
  EXPECT_EQ(readJsonFile(sidecarPath)["transcript"]["cues"].size(),
            transcribed["cues"].get<std::size_t>())
      << "the exports keep the transcript";

  // The take and the cut are listed, newest first, with their sizes and times.
  const Json takes = control.result("takes.list");
  ASSERT_TRUE(takes.is_array());
  const auto listed = std::find_if(takes.begin(), takes.end(),
                                   [&](const Json& entry) { return entry["path"] == take.string(); });
  ASSERT_NE(listed, takes.end()) << takes.dump();
  EXPECT_EQ((*listed)["bytes"], fs::file_size(take));
  EXPECT_EQ((*listed)["modifiedMs"], modifiedMs(take));
  EXPECT_TRUE(std::any_of(takes.begin(), takes.end(),
                          [&](const Json& entry) { return entry["path"] == cutPath.string(); }));
  EXPECT_TRUE(std::is_sorted(takes.begin(), takes.end(), [](const Json& a, const Json& b) {
    return a["modifiedMs"].get<long long>() > b["modifiedMs"].get<long long>();
  })) << takes.dump();

  EXPECT_EQ(brevanta->closeMainWindow(), 0) << brevanta->output();
}

}  // namespace
}  // namespace e2e
