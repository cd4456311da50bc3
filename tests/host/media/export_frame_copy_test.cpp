// Exports without a look copy the picture of takes made with the recorder's settings
// from each span's first keyframe on and encode only the frames before it.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "host/media/export_render.h"
#include "host/media/exporter.h"
#include "host/linux/ff_error.h"
#include "support/log_capture.h"
#include "tests/host/media/media_fixtures.h"
#include "tests/host/media/recorded_take.h"
#include "tests/host/recorder/small_filesystem.h"

namespace host {
namespace {

using media_fixtures::Clip;
using media_fixtures::makeClip;
using media_fixtures::recordLike;
using media_fixtures::ScratchFolder;

// A take recorded with the recorder's settings (keyframes every two seconds) from a
// clip of 30 frames a second. The clip's own keyframes are rare: their sharper pictures
// would look like scene changes, which get keyframes of their own.
std::filesystem::path recordedTake(const ScratchFolder& folder, const std::string& name, Clip clip) {
  clip.keyframeEvery = 300;
  return recordLike(makeClip(folder / (name + "-source.mp4"), clip), folder / (name + ".mp4"));
}

// The cut of `spans` exported without a look, beside the full re-encode of the same cut.
struct Exported {
  std::filesystem::path out;
  std::filesystem::path full;
  std::vector<std::string> log;  // of the export
};

// Exports the cut, checks that it has the full re-encode's frames at the same times and
// decodes without a word, and keeps both files.
Exported exportBesideFullReencode(const ScratchFolder& folder, const std::filesystem::path& take,
                                  const std::vector<Span>& spans) {
  Exported exported{folder / "out.mp4", folder / "full.mp4", {}};
  testing_support::LogCapture log;
  Exporter::exportCut(take, spans, exported.out, std::nullopt);
  exported.log = log.lines();
  renderComposition(Exporter::buildComposition(take, spans), std::nullopt, exported.full, IndexPlacement::front);
  EXPECT_EQ(media_fixtures::frameTimes(exported.out), media_fixtures::frameTimes(exported.full));
  EXPECT_EQ(media_fixtures::decodeErrors(exported.out), "");
  return exported;
}

bool logged(const Exported& exported, const std::string& text) {
  return std::any_of(exported.log.begin(), exported.log.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The output's frames beside the reference's, one PSNR (dB, infinite when equal) each.
std::vector<double> framePsnr(const std::filesystem::path& output, const std::vector<std::string>& inputs,
                              const std::string& reference, const std::filesystem::path& log) {
  std::vector<std::string> arguments{"-i", output.string()};
  for (const auto& input : inputs) arguments.insert(arguments.end(), {"-i", input});
  arguments.insert(arguments.end(), {"-filter_complex", reference + ";[0:v]setpts=N/30/TB[out];[out][ref]psnr=stats_file=" +
                                                            log.string(),
                                     "-f", "null", "-"});
  media_fixtures::ffmpeg(arguments);
  std::vector<double> values;
  std::ifstream stats(log);
  for (std::string line; std::getline(stats, line);) {
    const auto at = line.find("psnr_avg:");
    const std::string value = line.substr(at + 9, line.find(' ', at) - at - 9);
    values.push_back(value == "inf" ? INFINITY : std::stod(value));
  }
  return values;
}

TEST(FrameCopy, CopiesEachSpanFromItsFirstKeyframeAndEncodesOnlyTheFramesBefore) {
  ScratchFolder folder;
  const auto take = recordedTake(folder, "take", {.seconds = 6, .pattern = "testsrc2", .tones = {440}});
  const auto bin = recordedTake(folder, "bin", {.seconds = 4, .pattern = "testsrc", .tones = {660}});
  const auto voice = makeClip(folder / "voice.m4a", {.seconds = 2, .video = false, .tones = {880}});
  ASSERT_EQ(media_fixtures::keyframeNumbers(take), (std::vector<int>{0, 60, 120}));
  ASSERT_EQ(media_fixtures::keyframeNumbers(bin), (std::vector<int>{0, 60}));

  // Output frames: take 15-74 (keyframe at 60), take 60-77 (starts on it), 30 frames
  // without picture, bin 30-89 (keyframe at 60), take 123-149 (no keyframe). Each span
  // starts a third of a frame after a frame begins, so that it shows that frame.
  const std::vector<Span> spans{{std::nullopt, 510, 2510}, {std::nullopt, 2010, 2610}, {voice, 0, 1000},
                                {bin, 1010, 3010}, {std::nullopt, 4110, 5010}};
  const Exported exported = exportBesideFullReencode(folder, take, spans);
  EXPECT_TRUE(logged(exported, "export: picture copied from each span's first keyframe on (63 frames copied, 132 encoded)"))
      << testing::PrintToString(exported.log);
  const std::vector<double> times = media_fixtures::frameTimes(exported.out);
  ASSERT_EQ(times.size(), 195u);
  for (std::size_t frame = 0; frame < times.size(); ++frame) {
    EXPECT_NEAR(times[frame], frame / 30.0, 1e-3) << "the take's own rate, not its average";
  }
  const auto soundDigest = [](const std::filesystem::path& file) {
    return media_fixtures::ffmpeg({"-i", file.string(), "-map", "0:a", "-c", "copy", "-f", "md5", "-"});
  };
  EXPECT_EQ(soundDigest(exported.out), soundDigest(exported.full)) << "the full re-encode's very sound";

  // Copied frames decode exactly to the source's; encoded ones come close.
  const std::string reference =
      "[1:v]split=3[a][b][c];[a]trim=start_frame=15:end_frame=75[s0];[b]trim=start_frame=60:end_frame=78[s1];"
      "color=c=black:s=320x240:r=30:d=1,format=yuv420p[s2];[2:v]trim=start_frame=30:end_frame=90[s3];"
      "[c]trim=start_frame=123:end_frame=150[s4];"
      "[s0][s1][s2][s3][s4]concat=n=5:v=1:a=0,setpts=N/30/TB[ref]";
  const auto psnr = framePsnr(exported.out, {take.string(), bin.string()}, reference, folder / "psnr.log");
  ASSERT_EQ(psnr.size(), 195u);
  for (std::size_t frame = 0; frame < psnr.size(); ++frame) {
    const bool copied = (frame >= 45 && frame < 78) || (frame >= 138 && frame < 168);
    if (copied) {
      EXPECT_EQ(psnr[frame], INFINITY) << "copied frame " << frame;
    } else {
      EXPECT_GE(psnr[frame], 40.0) << "encoded frame " << frame;
    }
  }
}

TEST(FrameCopy, FramesTheTakeHoldsLongerAreShownAsOftenAsInTheFullReencode) {
  // Frames dropped as a recorder falling behind drops them: the one before lasts longer.
  const struct {
    const char* what;
    const char* dropped;
  } cases[] = {
      {"one frame", "eq(n\\,70)"},
      {"every eighth frame, an average an eighth below the rate", "eq(mod(n\\,8)\\,7)"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    ScratchFolder folder;
    const auto source = folder / "source.mp4";
    media_fixtures::ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=4", "-vf",
                            std::string("select='not(") + test.dropped + ")'", "-fps_mode", "passthrough",
                            "-c:v", "libx264", "-preset", "ultrafast", "-g", "300", "-pix_fmt", "yuv420p",
                            source.string()});
    const auto take = recordLike(source, folder / "take.mp4");

    const Exported exported = exportBesideFullReencode(folder, take, {{std::nullopt, 510, 3510}});
    EXPECT_TRUE(logged(exported, "export: picture copied")) << testing::PrintToString(exported.log);
  }
}

TEST(FrameCopy, NoTwoIdrPicturesFollowEachOther) {
  ScratchFolder folder;
  const auto take = recordedTake(folder, "take", {.seconds = 5, .pattern = "testsrc2"});
  const auto bin = recordedTake(folder, "bin", {.seconds = 3, .pattern = "testsrc"});
  // Take 59-74: a head of one frame before the keyframe at 60, which is encoded too, and
  // so is the rest of the span; take 117-120: its last frame the keyframe at 120, encoded
  // since the next span starts on one; bin 60-74, copied.
  const Exported exported =
      exportBesideFullReencode(folder, take, {{std::nullopt, 1977, 2510}, {std::nullopt, 3910, 4043}, {bin, 2010, 2510}});
  EXPECT_TRUE(logged(exported, "(15 frames copied, 20 encoded)")) << testing::PrintToString(exported.log);
  EXPECT_EQ(media_fixtures::keyframeNumbers(exported.out), (std::vector<int>{0, 20}));
}

TEST(FrameCopy, ReencodesTheWholeCutWhereItsPictureCannotBeCopied) {
  ScratchFolder folder;
  const auto take = recordedTake(folder, "take", {.seconds = 3, .pattern = "testsrc2"});
  const auto wide = recordedTake(folder, "wide", {.seconds = 3, .width = 480, .pattern = "testsrc2"});
  const auto foreign = makeClip(folder / "foreign.mp4", {.seconds = 3, .pattern = "testsrc2"});
  struct Case {
    const char* what;
    std::filesystem::path source;
    std::vector<Span> spans;
    const char* reason;
  };
  const Case cases[] = {
      {"another encoder's settings", foreign, {{std::nullopt, 500, 2500}},
       "the recorder's settings do not give its picture's parameter sets"},
      {"spans of pictures coded differently", take, {{std::nullopt, 500, 2500}, {wide, 500, 1000}},
       "its spans' pictures are coded differently"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto out = folder / "out.mp4";
    testing_support::LogCapture log;
    Exporter::exportCut(c.source, c.spans, out, std::nullopt);
    EXPECT_TRUE(log.contains(std::string("export: the whole cut re-encoded, its picture not copied: ") + c.reason))
        << testing::PrintToString(log.lines());
    EXPECT_EQ(media_fixtures::decodeErrors(out), "");
  }
}

TEST(FrameCopy, AFullDiskFailsTheExportWithoutTryingTheNextWay) {
  const auto disk = testing_support::SmallFilesystem::mount(64 << 10);
  if (!disk) GTEST_SKIP() << "no file system of the test's own can be mounted here";
  ScratchFolder folder;
  const auto take = recordedTake(folder, "take", {.seconds = 4, .pattern = "testsrc2"});
  testing_support::LogCapture log;
  try {
    Exporter::exportCut(take, {{std::nullopt, 510, 3510}}, disk->path() / "cut.mp4", std::nullopt);
    ADD_FAILURE() << "exported onto a full disk";
  } catch (const ff::Error& failure) {
    EXPECT_TRUE(failure.outOfRoom()) << failure.what();
  }
  EXPECT_FALSE(log.contains("re-encoded")) << testing::PrintToString(log.lines());
  EXPECT_TRUE(std::filesystem::is_empty(disk->path()));
}

}  // namespace
}  // namespace host
