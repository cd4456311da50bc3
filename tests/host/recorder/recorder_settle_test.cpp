#include "host/recorder/recorder_settle.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

#include "base/errors.h"
#include "host/contract/capture_error.h"
#include "host/linux/ff_error.h"
#include "host/linux/ff_handles.h"
#include "host/media/exporter.h"
#include "host/recorder/part_recovery.h"
#include "host/recorder/recorder_part_writer.h"
#include "host/recorder/recording_parts.h"
#include "tests/host/media/media_fixtures.h"
#include "tests/host/recorder/small_filesystem.h"

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr int kFps = 25;

// A finished part as the recorder writes it: `frames` of a grey picture and, with
// `soundMs`, a sound track holding that much of a 440 Hz tone (0: a track with nothing in
// it, as when the part ended before its sound came).
fs::path writePart(const fs::path& path, int frames, std::optional<int> soundMs = std::nullopt) {
  auto part = PartWriter::open(path, {{64, 48}, kFps, soundMs.has_value()});
  ff::FramePtr frame = ff::allocateFrame();
  frame->format = 0;  // yuv420p
  frame->width = 64;
  frame->height = 48;
  if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::runtime_error("no frame");
  for (int index = 0; index < frames; ++index) {
    av_frame_make_writable(frame.get());
    for (int plane = 0; plane < 3; ++plane) {
      std::fill_n(frame->data[plane], frame->linesize[plane] * (plane == 0 ? 48 : 24), 128);
    }
    part->writeVideo(*frame, index);
  }
  std::vector<float> tone(static_cast<std::size_t>(soundMs.value_or(0)) * kRecordingSampleRate /
                          1000);
  for (std::size_t n = 0; n < tone.size(); ++n) {
    const double phase = 2 * std::numbers::pi * 440 * double(n) / kRecordingSampleRate;
    tone[n] = 0.5f * static_cast<float>(std::sin(phase));
  }
  part->writeAudio(std::vector<std::vector<float>>(kRecordingChannels, tone));
  part->finish();
  return path;
}

class SettleTake : public ::testing::Test {
 protected:
  fs::path path(const std::string& name) const { return fs::path(folder_.path().toStdString()) / name; }
  fs::path part(int n) const { return path("take.recording-part-" + std::to_string(n) + ".mp4"); }
  fs::path take() const { return path("take.mp4"); }

  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_.path().toStdString())) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  // A join that notes its parts and writes a file that is no media.
  JoinParts noteJoin() {
    return [this](const std::vector<fs::path>& parts, const fs::path& target) {
      joined_ = parts;
      std::ofstream(target) << "joined";
    };
  }

  QTemporaryDir folder_;
  std::vector<fs::path> joined_;
};

// The file's identity on its file system: the same after a move, new after a copy.
ino_t inodeOf(const fs::path& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(SettleTake, OnePartIsMovedOntoTheTakeAndMadeRegularThere) {
  writePart(part(0), 3 * kFps);
  const ino_t partFile = inodeOf(part(0));
  std::ofstream(take()) << "an older take";

  const RecordingResult result = settleTake({part(0), part(1)}, take(), 99.0, {64, 48}, noteJoin());

  EXPECT_TRUE(joined_.empty());
  EXPECT_EQ(inodeOf(take()), partFile) << "moved, not rewritten";
  EXPECT_EQ(names(), std::vector<std::string>{"take.mp4"});
  EXPECT_EQ(media_fixtures::topLevelBoxTypes(take()), (std::vector<std::string>{"ftyp", "mdat", "moov"}));
  // Its own duration, not the time that elapsed, as readers of the take see it.
  EXPECT_EQ(result.durationMs, 3000);
  EXPECT_NEAR(media_fixtures::durationOf(take()), 3.0, 0.001);
  EXPECT_EQ(result.path, take().string());
  EXPECT_EQ(result.width, 64);
}

TEST_F(SettleTake, AFailedMoveLeavesThePart) {
  writePart(part(0), kFps);
  const fs::path nowhere = path("gone") / "take.mp4";
  EXPECT_THROW(settleTake({part(0)}, nowhere, 1.0, {64, 48}, noteJoin()), base::FileError);
  EXPECT_TRUE(joined_.empty());
  EXPECT_EQ(names(), std::vector<std::string>{part(0).filename().string()});
}

TEST_F(SettleTake, SeveralPartsThatExistAreJoinedThenRemoved) {
  for (int n : {0, 2, 3}) std::ofstream(part(n)) << "part";

  const RecordingResult result = settleTake({part(0), part(1), part(2), part(3)}, take(), 4.2, {}, noteJoin());

  EXPECT_EQ(joined_, (std::vector<fs::path>{part(0), part(2), part(3)}));
  EXPECT_EQ(names(), std::vector<std::string>{"take.mp4"});
  EXPECT_EQ(result.durationMs, 4200) << "a take without a readable duration counts the time elapsed";
}

// However short a part is and however little it holds, the parts join whole, in order:
// each short part between two others and at the end, and nothing but the take is left.
TEST_F(SettleTake, ShortPartsJoinWhateverTheyHold) {
  const struct {
    const char* what;
    int frames;
    int soundMs;
  } shortParts[] = {
      {"one frame", 1, 40},
      {"no keyframe but the first", kFps * 3 / 2, 1500},  // one every two seconds
      {"a picture whose sound never came", kFps / 2, 0},
      {"sound without a picture", 0, 500},
  };
  for (const auto& shortPart : shortParts) {
    SCOPED_TRACE(shortPart.what);
    const std::vector<fs::path> parts{writePart(part(0), 2 * kFps, 2000),
                                      writePart(part(1), shortPart.frames, shortPart.soundMs),
                                      writePart(part(2), kFps, 1000),
                                      writePart(part(3), shortPart.frames, shortPart.soundMs)};
    std::vector<double> startsS{0.0};
    for (const fs::path& part : parts) {
      startsS.push_back(startsS.back() + media_fixtures::durationOf(part));
    }

    ASSERT_NO_THROW(settleTake(parts, take(), 0.0, {64, 48}, Exporter::concat))
        << testing::PrintToString(names());
    EXPECT_EQ(names(), std::vector<std::string>{"take.mp4"});
    EXPECT_EQ(media_fixtures::streamsOf(take()),
              (std::vector<std::string>{"h264,video", "aac,audio"}));
    EXPECT_EQ(media_fixtures::decodeErrors(take()), "");
    EXPECT_NEAR(media_fixtures::durationOf(take()), startsS.back(), 0.05);
    // The short parts' sound where they lie on the take, or silence there.
    const std::vector<std::int16_t> sound = media_fixtures::monoSamples(take());
    for (const std::size_t shortOne : {1, 3}) {
      const double level = media_fixtures::loudness(sound, startsS[shortOne] + 0.005,
                                                    startsS[shortOne + 1] - 0.005);
      if (shortPart.soundMs > 0) {
        EXPECT_GT(level, 0.2) << "part " << shortOne;
      } else {
        EXPECT_LT(level, 0.01) << "part " << shortOne;
      }
    }
    fs::remove(take());
  }
}

// A join that fails keeps every part; one that fails because the disk filled up says so
// by its code, so that the parts are known to wait for room.
TEST_F(SettleTake, AFailedJoinOrNoPartLeavesEveryPart) {
  for (int n : {0, 1}) std::ofstream(part(n)) << "part";
  const struct {
    const char* what;
    std::function<void()> failure;
    std::optional<std::string> code;
  } joins[] = {
      {"a join that fails", [] { throw CaptureError("Concat failed."); }, std::nullopt},
      {"a join that fills the disk",
       [] { throw ff::Error("Cannot write '.take.mp4.part'", AVERROR(ENOSPC)); }, "parts_kept"},
  };
  for (const auto& join : joins) {
    SCOPED_TRACE(join.what);
    const JoinParts failing = [&](const std::vector<fs::path>&, const fs::path&) { join.failure(); };
    try {
      settleTake({part(0), part(1)}, take(), 1.0, {}, failing);
      ADD_FAILURE() << "settled";
    } catch (const CaptureError& error) {
      EXPECT_EQ(error.code(), join.code);
    }
    EXPECT_EQ(names(), (std::vector<std::string>{part(0).filename().string(), part(1).filename().string()}));
  }

  try {
    settleTake({part(5)}, take(), 1.0, {}, noteJoin());
    FAIL() << "settled without a part";
  } catch (const CaptureError& error) {
    EXPECT_STREQ(error.what(), "Recording file was not written.");
  }
}

// A disk with too little room for the take: several parts, whose join would fill it, or
// one, beside which its project file would not fit. The parts are kept, whole, without a
// join begun, and a later recovery makes the take once room has been made.
TEST(SettleTakeOnAFullDisk, ThePartsAreKeptUntilThereIsRoom) {
  const auto disk = testing_support::SmallFilesystem::mount(4 << 20);
  if (!disk) GTEST_SKIP() << "no file system of the test's own can be mounted here";
  const fs::path take = disk->path() / "take.mp4";
  const auto onDisk = [&] {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(disk->path())) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  for (const std::size_t partCount : {3, 1}) {
    SCOPED_TRACE(std::to_string(partCount) + " parts");
    std::vector<fs::path> parts;
    std::uintmax_t partBytes = 0;
    for (std::size_t n = 0; n < partCount; ++n) {
      parts.push_back(writePart(recordingPartPath(take, n), 2 * kFps));
      partBytes += fs::file_size(parts.back());
    }
    // Room for half the parts again; a single part's recording filled the disk.
    const std::uintmax_t left = partCount > 1 ? partBytes / 2 : 4096;
    const fs::path filler = disk->path() / "filler";
    std::ofstream(filler) << std::string(fs::space(disk->path()).available - left, 'x');
    const std::vector<std::string> kept = onDisk();

    try {
      settleTake(parts, take, 6.0, {64, 48}, Exporter::concat);
      ADD_FAILURE() << "settled";
    } catch (const CaptureError& error) {
      EXPECT_EQ(error.code(), "parts_kept");
    }
    EXPECT_EQ(onDisk(), kept);

    fs::remove(filler);
    const auto claims = TakeClaims::create();
    ASSERT_EQ(recoverParts(disk->path(), Exporter::concat, *claims).size(), 1u);
    EXPECT_EQ(onDisk(), std::vector<std::string>{"take.mp4"});
    EXPECT_NEAR(media_fixtures::durationOf(take), 2.0 * double(partCount), 0.1);
    fs::remove(take);
  }
}

}  // namespace
}  // namespace host
