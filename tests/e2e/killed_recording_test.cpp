// A program that dies during a recording leaves its part files behind; each must play up
// to where it ended, and the next start must come up over the socket and lock it left and
// make them the take they were meant to be.
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/json.h"
#include "e2e/brevanta_process.h"
#include "e2e/media_check.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using base::Json;

std::vector<std::string> fileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The part being written, once a fragment of its pictures and sound has reached the disk
// (an encoder under load may hold back a second or more, and a crash loses what it holds).
fs::path waitForFragmentOf(const BrevantaProcess& brevanta, std::size_t part) {
  const std::string suffix = ".recording-part-" + std::to_string(part) + ".mp4";
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 30000) {
    for (const auto& entry : fs::directory_iterator(brevanta.recordingsDir())) {
      if (entry.path().string().ends_with(suffix) &&
          base::readFile(entry.path()).find("moof") != std::string::npos) {
        return entry.path();
      }
    }
    std::this_thread::sleep_for(100ms);
  }
  throw std::runtime_error("no fragment in part " + std::to_string(part));
}

// Waits for the program to write the take's project file; gives whether it came.
bool waitForProjectFile(const fs::path& sidecar) {
  QElapsedTimer timer;
  timer.start();
  while (!base::fileExists(sidecar) && timer.elapsed() < 60000) {
    std::this_thread::sleep_for(100ms);
  }
  return base::fileExists(sidecar);
}

TEST(KilledRecordingTest, ThePartsLeftBehindArePlayableAndBecomeATakeAtTheNextStart) {
  auto brevanta = BrevantaProcess::start();
  ASSERT_EQ(brevanta->settledStatus()["phase"], "idle") << brevanta->output();
  ControlClient control = brevanta->connect();
  ASSERT_EQ(control.result("record.start",
                           {{"kind", "display"}, {"mic", true}, {"systemAudio", true}}),
            Json({{"recording", true}}));
  brevanta->waitForRecordedTime(3000);
  waitForFragmentOf(*brevanta, 0);
  ASSERT_EQ(control.result("record.pause"), Json({{"paused", true}}));
  ASSERT_EQ(control.result("record.pause"), Json({{"paused", false}}));
  QElapsedTimer sinceResume;
  sinceResume.start();
  brevanta->waitForRecordedTime(6000);
  waitForFragmentOf(*brevanta, 1);
  const long long secondPartMs = sinceResume.elapsed();
  brevanta->kill();

  // Two parts, no take and no sidecar.
  const fs::path folder = brevanta->recordingsDir();
  const std::vector<std::string> names = fileNames(folder);
  ASSERT_EQ(names.size(), 2u) << testing::PrintToString(names);
  for (std::size_t n = 0; n < names.size(); ++n) {
    SCOPED_TRACE(names[n]);
    const std::string suffix = ".recording-part-" + std::to_string(n) + ".mp4";
    ASSERT_TRUE(names[n].ends_with(suffix));
    const fs::path part = folder / names[n];
    const MediaReading media = readMedia(part);
    EXPECT_EQ(media.videoCodec, "h264");
    EXPECT_EQ(media.audioCodec, "aac");
    EXPECT_GT(media.videoFrames, 0);
    EXPECT_GT(media.audioFrames, 0);
    EXPECT_GE(media.durationMs, 500) << "about 3 s were recorded into each part";
    EXPECT_NO_THROW(decodeErrors(part));
  }
  const long long firstPartMs = readMedia(folder / names[0]).durationMs;
  // What was grabbed and held on its way to the disk when the program died is lost: at
  // most the last second.
  EXPECT_GE(readMedia(folder / names[1]).durationMs, secondPartMs - 1000);
  const std::string takeName = names[0].substr(0, names[0].find(".recording-part-"));
  // Beside them: a part of another recording that died before writing anything, and a
  // file of the user's that merely carries a part's name.
  base::writeFileAtomically(folder / "Brevanta 2020-01-01 at 00.00.00.recording-part-0.mp4", "");
  base::writeFileAtomically(folder / "notes.recording-part-0.mp4", "not a recording");

  // The socket file and the instance lock of the dead run do not keep the next one out,
  // and the parts become a take with its first project file.
  brevanta->restart();
  ControlClient again = brevanta->connect();
  EXPECT_EQ(brevanta->settledStatus()["phase"], "idle");
  const fs::path sidecarPath = folder / (takeName + ".quorvane.json");
  ASSERT_TRUE(waitForProjectFile(sidecarPath)) << brevanta->output();
  EXPECT_EQ(fileNames(folder),
            (std::vector<std::string>{takeName + ".mp4", takeName + ".quorvane.json",
                                      "notes.recording-part-0.mp4"}));
  const fs::path take = folder / (takeName + ".mp4");
  EXPECT_GT(readMedia(take).videoFrames, 0);
  EXPECT_NO_THROW(decodeErrors(take));
  const Json sidecar = base::parseJson(base::readFile(sidecarPath));
  const long long durationMs = sidecar["media"]["durationMs"];
  EXPECT_NEAR(double(durationMs), double(readMedia(take).durationMs), 100.0);
  ASSERT_EQ(sidecar["recording"]["pauses"].size(), 1u) << sidecar.dump();
  EXPECT_NEAR(sidecar["recording"]["pauses"][0]["atMs"].get<double>(), double(firstPartMs), 50.0);
  EXPECT_EQ(sidecar["order"], Json::array({"seg_01", "seg_02"}));
  EXPECT_EQ(again.result("takes.list").size(), 2u) << "the take, and the user's file";
  EXPECT_EQ(brevanta->closeMainWindow(), 0) << brevanta->output();
}

// Killed as soon as the part after a resume has reached the disk: it holds a moment of
// picture and, most often, none of its sound yet, which comes a little after the picture.
// The parts still become the take at the next start, and nothing else is left.
TEST(KilledRecordingTest, APartKilledRightAfterAResumeJoinsTheTake) {
  auto brevanta = BrevantaProcess::start();
  ASSERT_EQ(brevanta->settledStatus()["phase"], "idle") << brevanta->output();
  ControlClient control = brevanta->connect();
  ASSERT_EQ(control.result("record.start",
                           {{"kind", "display"}, {"mic", true}, {"systemAudio", true}}),
            Json({{"recording", true}}));
  brevanta->waitForRecordedTime(2000);
  const fs::path firstPart = waitForFragmentOf(*brevanta, 0);
  ASSERT_EQ(control.result("record.pause"), Json({{"paused", true}}));
  ASSERT_EQ(control.result("record.pause"), Json({{"paused", false}}));
  waitForFragmentOf(*brevanta, 1);
  brevanta->kill();

  const fs::path folder = brevanta->recordingsDir();
  const std::string name = firstPart.filename().string();
  const std::string takeName = name.substr(0, name.find(".recording-part-"));
  brevanta->restart();
  ASSERT_TRUE(waitForProjectFile(folder / (takeName + ".quorvane.json"))) << brevanta->output();
  EXPECT_EQ(fileNames(folder),
            (std::vector<std::string>{takeName + ".mp4", takeName + ".quorvane.json"}));
  const fs::path take = folder / (takeName + ".mp4");
  const MediaReading media = readMedia(take);
  EXPECT_GE(media.durationMs, 2000) << "the part before the pause, and a moment after it";
  EXPECT_GT(media.videoFrames, 0);
  EXPECT_NO_THROW(decodeErrors(take));
  EXPECT_EQ(brevanta->closeMainWindow(), 0) << brevanta->output();
}

}  // namespace
}  // namespace e2e
