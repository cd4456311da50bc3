// Takes whose media is no regular file, driven over the control socket all at once while
// the recorder and a good take are used beside them: a FIFO nobody writes to (which also
// stands in for a file on a mount that never answers), a folder, a link to a device that
// never ends and one to a device that is always empty. Every editor method on them is
// refused with a text that says why, and nothing else waits for them.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/json.h"
#include "core/model/sidecar_editor.h"
#include "e2e/brevanta_process.h"
#include "e2e/media_check.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using base::Json;
using testing::HasSubstr;

// Answers at all, and in time, are what the test asks of the requests beside the hostile
// ones; how long they took goes to the test's output.
constexpr auto kGenerousBound = 30s;

// A project file beside `media` whose cut is its first `durationMs`.
fs::path writeTake(const fs::path& media, std::int64_t durationMs) {
  core::Sidecar take;
  take.generator = "brevanta/0.1.0";
  take.file = media.filename().string();
  take.durationMs = durationMs;
  core::Segment segment;
  segment.id = "seg_01";
  segment.sourceOutMs = durationMs;
  take.order.push_back(segment.id);
  take.segments.push_back(std::move(segment));
  const fs::path sidecar = core::SidecarEditor::sidecarPathFor(media.string());
  core::SidecarEditor::write(sidecar.string(), take);
  return sidecar;
}

// Runs one request on its own connection and gives its "result"; says how long it took.
Json timedResult(const BrevantaProcess& brevanta, const std::string& method, const Json& params,
                 const std::string& when) {
  ControlClient client = brevanta.connect();
  const auto began = std::chrono::steady_clock::now();
  Json result = client.result(method, params, kGenerousBound);
  const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - began)
                          .count();
  std::cout << method << " " << when << ": " << tookMs << " ms\n";
  return result;
}

// Records a second of the display and stops, timing the start.
void recordBriefly(BrevantaProcess& brevanta, const std::string& when) {
  EXPECT_EQ(timedResult(brevanta, "record.start", {{"kind", "display"}}, when),
            Json({{"recording", true}}));
  brevanta.waitForRecordedTime(1000);
  const Json stopped = brevanta.connect().result("record.stop");
  EXPECT_TRUE(stopped["savedPath"].is_string()) << stopped.dump() << brevanta.output();
}

TEST(HostileMediaTest, EditorMethodsRefuseMediaThatIsNoRegularFileWhileTheRestAnswers) {
  auto brevanta = BrevantaProcess::start();
  ASSERT_EQ(brevanta->settledStatus()["phase"], "idle") << brevanta->output();
  const fs::path folder = brevanta->recordingsDir();
  fs::create_directories(folder);

  const fs::path good = folder / "Good.mp4";
  runProgram("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=s=320x240:r=30:d=3", "-f",
                        "lavfi", "-i", "sine=frequency=440:d=3", "-c:v", "libx264", "-preset",
                        "ultrafast", "-c:a", "aac", "-shortest", QString::fromStdString(good.string())});
  const fs::path goodTake = writeTake(good, 3000);
  // The same requests alone first, for the figures beside them.
  timedResult(*brevanta, "status", Json::object(), "alone");
  recordBriefly(*brevanta, "alone");
  timedResult(*brevanta, "export.file", {{"take", goodTake.string()}}, "alone");

  ASSERT_EQ(::mkfifo((folder / "Fifo.mp4").c_str(), 0600), 0);
  fs::create_directory(folder / "Folder.mp4");
  fs::create_symlink("/dev/zero", folder / "Zero.mp4");
  fs::create_symlink("/dev/null", folder / "Null.mp4");
  const std::vector<fs::path> hostile = {folder / "Fifo.mp4", folder / "Folder.mp4",
                                         folder / "Zero.mp4", folder / "Null.mp4"};

  // Every request at once, each on a connection of its own, as many scripts would send them.
  struct Pending {
    fs::path media;
    std::string method;
    ControlClient client;
  };
  std::vector<Pending> pending;
  for (const fs::path& media : hostile) {
    const fs::path sidecar = writeTake(media, 3000);
    for (const char* method : {"export.file", "export.share", "export.preview", "transcribe"}) {
      Pending request{media, method, brevanta->connect()};
      const Json line = {{"id", 1}, {"method", method}, {"params", {{"take", sidecar.string()}}}};
      ASSERT_TRUE(request.client.send(base::writeJson(line, base::JsonStyle::compact) + "\n"));
      pending.push_back(std::move(request));
    }
  }

  const std::string beside = "beside " + std::to_string(pending.size()) + " hostile requests";
  EXPECT_EQ(timedResult(*brevanta, "status", Json::object(), beside)["phase"], "idle");
  recordBriefly(*brevanta, beside);
  const Json cut = timedResult(*brevanta, "export.file", {{"take", goodTake.string()}}, beside);
  EXPECT_TRUE(fs::is_regular_file(cut["path"].get<std::string>())) << cut.dump();

  for (Pending& request : pending) {
    SCOPED_TRACE(request.method + " on " + request.media.filename().string());
    const std::optional<std::string> reply = request.client.readLine(kGenerousBound);
    ASSERT_TRUE(reply.has_value());
    const Json answer = base::parseJson(*reply);
    EXPECT_EQ(answer["ok"], false);
    EXPECT_THAT(answer["error"].get<std::string>(),
                HasSubstr("Cannot open media file '" + request.media.string() +
                          "': not a regular file"));
  }
  EXPECT_EQ(brevanta->closeMainWindow(), 0) << brevanta->output();
}

}  // namespace
}  // namespace e2e
