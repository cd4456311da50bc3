// Project files with times and names that no editor makes, driven over the control socket
// all at once: every export of them answers, with no more than the media holds, names with
// a NUL are refused with the NUL shown, and the program goes on to export, record and
// close. Long exports share their lane with the exports after them and end with the
// program, leaving no temporary file.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/json.h"
#include "e2e/brevanta_process.h"
#include "e2e/media_check.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using base::Json;
using testing::HasSubstr;

constexpr std::int64_t kTakeMs = 3000;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr auto kGenerousBound = 120s;

Json segment(const std::string& id, std::int64_t inMs, std::int64_t outMs) {
  return {{"id", id}, {"sourceInMs", inMs}, {"sourceOutMs", outMs}, {"state", "kept"}};
}

// Writes "<name>.quorvane.json" beside `media` with the given segments, all in the cut.
fs::path writeProject(const fs::path& media, const std::string& name, const std::string& file,
                      const Json& segments, const Json& extra = Json::object()) {
  Json order = Json::array();
  for (const Json& s : segments) order.push_back(s["id"]);
  Json project = {{"media", {{"file", file}, {"durationMs", kTakeMs}}},
                  {"segments", segments},
                  {"order", order}};
  for (const auto& [key, value] : extra.items()) project[key] = value;
  const fs::path sidecar = media.parent_path() / (name + ".quorvane.json");
  base::writeFileAtomically(sidecar.string(), base::writeJson(project, base::JsonStyle::compact));
  return sidecar;
}

fs::path makeTake(const fs::path& folder) {
  const fs::path take = folder / "Take.mp4";
  runProgram("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=s=320x240:r=30:d=3", "-f", "lavfi",
                        "-i", "sine=frequency=440:d=3", "-c:v", "libx264", "-preset", "ultrafast", "-c:a",
                        "aac", "-shortest", QString::fromStdString(take.string())});
  return take;
}

// One request sent on a connection of its own, its reply read later.
struct Pending {
  std::string what;
  ControlClient client;

  Json reply(std::chrono::milliseconds bound = kGenerousBound) {
    const std::optional<std::string> line = client.readLine(bound);
    if (!line) throw std::runtime_error(what + ": the connection closed without a reply");
    return base::parseJson(*line);
  }
};

Pending send(const BrevantaProcess& brevanta, const std::string& method, const Json& params,
             const std::string& what) {
  Pending pending{what, brevanta.connect()};
  const Json line = {{"id", 1}, {"method", method}, {"params", params}};
  if (!pending.client.send(base::writeJson(line, base::JsonStyle::compact) + "\n")) {
    throw std::runtime_error(what + ": not sent");
  }
  return pending;
}

std::vector<fs::path> partFilesUnder(const fs::path& folder) {
  std::vector<fs::path> parts;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().extension() == ".part") parts.push_back(entry.path());
  }
  return parts;
}

TEST(HostileTimesTest, ExtremeTimesExportWhatTheMediaHoldsAndNothingWedges) {
  auto brevanta = BrevantaProcess::start();
  ASSERT_EQ(brevanta->settledStatus()["phase"], "idle") << brevanta->output();
  const fs::path folder = brevanta->recordingsDir();
  fs::create_directories(folder);
  const fs::path take = makeTake(folder);

  Json oneMs = Json::array();
  for (int i = 0; i < 100'000; ++i) oneMs.push_back(segment("m" + std::to_string(i), i, i + 1));
  struct Case {
    std::string name;
    Json segments;
    std::int64_t cutMs;  // what the media holds of the cut
  };
  const std::vector<Case> cases = {
      {"OutMax", Json::array({segment("s", 0, kMax)}), kTakeMs},
      {"InMin", Json::array({segment("s", kMin, 2000)}), 2000},
      {"OutBillion", Json::array({segment("s", 0, 1'000'000'000)}), kTakeMs},
      {"InMinus5000", Json::array({segment("s", -5000, kTakeMs)}), kTakeMs},
      {"OneMsSegments", oneMs, kTakeMs},
  };
  std::vector<Pending> pending;
  for (const Case& c : cases) {
    const fs::path sidecar = writeProject(take, c.name, "Take.mp4", c.segments);
    for (const char* method : {"export.file", "export.preview"}) {
      pending.push_back(send(*brevanta, method, {{"take", sidecar.string()}}, c.name + " " + method));
    }
  }
  const fs::path nul = writeProject(take, "Nul", std::string("Take.mp4\0x", 10),
                                    Json::array({segment("s", 0, kTakeMs)}));
  Pending nulExport = send(*brevanta, "export.file", {{"take", nul.string()}}, "NUL in the name");
  Pending nulKind = send(*brevanta, "record.start", {{"kind", std::string("\0", 1)}}, "NUL kind");

  // Beside them, the program answers and exports a good take.
  EXPECT_EQ(brevanta->connect().result("status")["phase"], "idle");
  const fs::path good = writeProject(take, "Good", "Take.mp4", Json::array({segment("s", 0, kTakeMs)}));
  const Json cut = brevanta->connect().result("export.file", {{"take", good.string()}}, kGenerousBound);
  EXPECT_NEAR(readMedia(cut["path"].get<std::string>()).durationMs, kTakeMs, 100);

  std::size_t index = 0;
  for (const Case& c : cases) {
    for (int method = 0; method < 2; ++method, ++index) {
      SCOPED_TRACE(pending[index].what);
      const Json answer = pending[index].reply();
      ASSERT_EQ(answer["ok"], true) << answer.dump();
      // A preview goes with the next one, so only the cut files stay to be measured.
      if (method == 0) {
        EXPECT_NEAR(readMedia(answer["result"]["path"].get<std::string>()).durationMs, c.cutMs, 100);
      }
    }
  }
  const Json refused = nulExport.reply();
  EXPECT_EQ(refused["ok"], false);
  EXPECT_THAT(refused["error"].get<std::string>(),
              HasSubstr("The media file name holds a NUL character: Take.mp4\\u0000x"));
  EXPECT_THAT(nulKind.reply()["error"].get<std::string>(), HasSubstr("no source matches kind=\\u0000 title=null"));

  ASSERT_EQ(brevanta->connect().result("record.start", {{"kind", "display"}}), Json({{"recording", true}}));
  brevanta->waitForRecordedTime(1000);
  EXPECT_TRUE(brevanta->connect().result("record.stop")["savedPath"].is_string()) << brevanta->output();
  EXPECT_EQ(brevanta->closeMainWindow(), 0) << brevanta->output();
}

TEST(HostileTimesTest, LongExportsLetLaterOnesThroughAndEndWithTheProgram) {
  auto brevanta = BrevantaProcess::start();
  ASSERT_EQ(brevanta->settledStatus()["phase"], "idle") << brevanta->output();
  const fs::path folder = brevanta->recordingsDir();
  fs::create_directories(folder);
  const fs::path take = makeTake(folder);

  // Hours of cut, every frame drawn anew with a look: far more than the test waits.
  Json many = Json::array();
  for (int i = 0; i < 5000; ++i) many.push_back(segment("s" + std::to_string(i), 0, kTakeMs));
  const Json look = {{"look", {{"ground", 1}, {"paddingPx", 8}, {"cornerRadiusPx", 4}}}};
  // More than run at once in the exports' lane (half the cores but one, on the machines
  // the tests run on), and no more than can take turns there.
  std::vector<Pending> longOnes;
  for (int i = 0; i < 5; ++i) {
    const fs::path sidecar = writeProject(take, "Long" + std::to_string(i), "Take.mp4", many, look);
    longOnes.push_back(send(*brevanta, "export.file", {{"take", sidecar.string()}}, sidecar.string()));
  }
  // The good export comes once the long ones fill the lane (each writing its temporary file).
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (partFilesUnder(folder).size() < 4 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_GE(partFilesUnder(folder).size(), 4u) << brevanta->output();
  const fs::path good = writeProject(take, "Good", "Take.mp4", Json::array({segment("s", 0, kTakeMs)}), look);
  const Json cut = brevanta->connect().result("export.file", {{"take", good.string()}}, 90s);
  EXPECT_NEAR(readMedia(cut["path"].get<std::string>()).durationMs, kTakeMs, 100);
  for (Pending& running : longOnes) {
    EXPECT_THROW(running.client.readLine(10ms), std::runtime_error) << running.what << " answered already";
  }

  // Closing ends the long exports and removes their temporary files.
  EXPECT_EQ(brevanta->closeMainWindow(60s), 0) << brevanta->output();
  EXPECT_THAT(partFilesUnder(brevanta->home()), testing::IsEmpty());
}

}  // namespace
}  // namespace e2e
