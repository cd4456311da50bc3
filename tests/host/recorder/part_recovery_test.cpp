// Leftover parts of recordings that never stopped, generated as the recorder writes them
// (fragmented MP4, H.264 and AAC), some cut off as a killed program leaves them.
#include "host/recorder/part_recovery.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "host/media/exporter.h"
#include "host/recorder/recording_parts.h"
#include "tests/host/media/media_fixtures.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using media_fixtures::ScratchFolder;
using testing::ElementsAre;

// A part of `seconds` as the recorder writes it, in fragments of a second; `keptBytes`
// cuts it off there, as a killed program leaves it.
fs::path makePart(const fs::path& path, double seconds,
                  std::optional<std::uintmax_t> keptBytes = {}) {
  const std::string length = std::to_string(seconds);
  media_fixtures::ffmpeg({"-f", "lavfi", "-i", "testsrc=s=320x240:r=30:d=" + length, "-f", "lavfi",
                          "-i", "sine=frequency=440:sample_rate=48000:d=" + length, "-c:v",
                          "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-bf", "0",
                          "-c:a", "aac", "-ac", "2", "-movflags",
                          "+empty_moov+default_base_moof", "-frag_duration", "1000000", "-f", "mp4",
                          path.string()});
  if (keptBytes) fs::resize_file(path, *keptBytes);
  return path;
}

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// Where the first fragment of a part begins: what comes before is its header alone.
std::uintmax_t headerBytes(const fs::path& part) {
  const std::size_t moof = base::readFile(part).find("moof");
  return moof == std::string::npos ? 0 : moof - 4;
}

TEST(PartNameTest, ReadsOnlyTheNamesOfParts) {
  const auto parsed = parsePartName("Brevanta 2026-03-02 at 10.04.05.recording-part-12.mp4");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->takeStem, "Brevanta 2026-03-02 at 10.04.05");
  EXPECT_EQ(parsed->number, 12u);
  for (const char* other : {"take.mp4", "take.recording-part-.mp4", "take.recording-part-01.mp4",
                            "take.recording-part-1.mp4.part", ".recording-part-0.mp4",
                            "take.recording-part-+1.mp4", "take.recording-part-1x.mp4"}) {
    EXPECT_FALSE(parsePartName(other)) << other;
  }
}

class PartRecoveryTest : public testing::Test {
 protected:
  std::vector<RecoveredTake> recover() {
    return recoverParts(folder.path(), Exporter::concat, *claims);
  }
  fs::path part(const std::string& take, std::size_t number) const {
    return recordingPartPath(folder / (take + ".mp4"), number);
  }

  ScratchFolder folder;
  std::shared_ptr<TakeClaims> claims = TakeClaims::create();
};

TEST_F(PartRecoveryTest, SettlesEachTakesPartsInOrderAndRemovesThoseWithoutAPicture) {
  makePart(part("killed", 0), 2.0);
  const fs::path cutOff = makePart(part("killed", 1), 3.0);
  makePart(cutOff, 3.0, fs::file_size(cutOff) * 3 / 4);  // the program died writing it
  writeText(part("killed", 2), "");                      // created, never written
  const fs::path headerOnly = makePart(part("empty", 0), 1.0);
  fs::resize_file(headerOnly, headerBytes(headerOnly));  // its header and no picture

  const std::vector<RecoveredTake> recovered = recover();
  ASSERT_EQ(recovered.size(), 1u);
  const RecoveredTake& take = recovered[0];
  EXPECT_EQ(take.take.path, (folder / "killed.mp4").string());
  EXPECT_EQ(take.take.width, 320);
  EXPECT_EQ(take.take.height, 240);
  ASSERT_EQ(take.partDurationsMs.size(), 2u);
  EXPECT_NEAR(double(take.partDurationsMs[0]), 2000.0, 50.0);
  EXPECT_GE(take.partDurationsMs[1], 1000) << "the complete fragments of the cut-off part";
  EXPECT_NEAR(double(take.take.durationMs),
              double(take.partDurationsMs[0] + take.partDurationsMs[1]), 100.0);
  EXPECT_THAT(folder.names(), ElementsAre("killed.mp4"));

  EXPECT_TRUE(recover().empty()) << "a second run finds nothing to do";
  EXPECT_THAT(folder.names(), ElementsAre("killed.mp4"));
}

TEST_F(PartRecoveryTest, TouchesNothingThatIsNotPlainlyALeftoverOfOurs) {
  // Not recognisably ours: the whole take is left as it is.
  makePart(part("mixed", 0), 1.0);
  writeText(part("mixed", 1), "notes that happen to carry a part's name");
  // The take's file exists already.
  makePart(part("taken", 0), 1.0);
  writeText(folder / "taken.mp4", "someone's file");
  // A symbolic link is no part of ours, nor is what it points to.
  const fs::path elsewhere = makePart(folder / "elsewhere.mp4", 1.0);
  fs::create_symlink(elsewhere, part("linked", 0));
  // Parts still in use by a recording of this process.
  makePart(part("running", 0), 1.0);
  const auto running = claims->claim(folder / "running.mp4");
  // Other names.
  writeText(folder / "take.recording-part-01.mp4", "");
  writeText(folder / "take.mp4.recording-part-0.mp4.bak", "");
  const std::vector<std::string> before = folder.names();

  EXPECT_TRUE(recover().empty());
  EXPECT_EQ(folder.names(), before);
  EXPECT_EQ(base::readFile(folder / "taken.mp4"), "someone's file");
}

TEST_F(PartRecoveryTest, AMissingFolderHasNothingToRecover) {
  EXPECT_TRUE(recoverParts(folder / "none", Exporter::concat, *claims).empty());
}

}  // namespace
}  // namespace host
