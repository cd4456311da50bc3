#include "host/recorder/recorder_part_writer.h"

#include <cmath>
#include <numbers>

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include "host/linux/ff_handles.h"
#include "host/media/exporter.h"
#include "host/recorder/take_sound.h"

namespace host {
namespace {

// Times (s) of the frames of the file's video: all of them, or its keyframes only.
std::vector<double> frameTimes(const std::filesystem::path& file, bool keyframesOnly) {
  QProcess probe;
  QStringList arguments{"-v", "error", "-select_streams", "v"};
  if (keyframesOnly) arguments << "-skip_frame" << "nokey";
  arguments << "-show_entries" << "frame=pts_time" << "-of" << "csv=p=0"
            << QString::fromStdString(file.string());
  probe.start("ffprobe", arguments);
  probe.waitForFinished(60000);
  std::vector<double> times;
  // One line a frame; the first frame's side data adds an empty one.
  for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
    if (!line.trimmed().isEmpty()) times.push_back(line.split(',').front().toDouble());
  }
  return times;
}

constexpr int kFps = 25;

// A still grey picture.
ff::FramePtr greyFrame(int width, int height) {
  ff::FramePtr frame = ff::allocateFrame();
  frame->format = 0;  // yuv420p
  frame->width = width;
  frame->height = height;
  EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
  for (int plane = 0; plane < 3; ++plane) {
    std::fill_n(frame->data[plane], frame->linesize[plane] * (plane == 0 ? height : height / 2), 128);
  }
  return frame;
}

TEST(PartWriter, PutsAKeyframeEveryTwoSeconds) {
  QTemporaryDir folder;
  const std::filesystem::path path = folder.path().toStdString() + "/part.mp4";
  auto part = PartWriter::open(path, {{64, 48}, kFps, false});
  // A still picture: the encoder sees no scene change that would add keyframes.
  ff::FramePtr frame = greyFrame(64, 48);
  for (int index = 0; index < kFps * 5; ++index) part->writeVideo(*frame, index);
  part->finish();
  EXPECT_EQ(frameTimes(path, true), (std::vector<double>{0.0, 2.0, 4.0}));
}

// Writes a part of `frames` pictures at kFps, each with its share of a steady tone of
// `hz` that starts at the part's first sample.
void writeTonePart(const std::filesystem::path& path, int frames, double hz) {
  auto part = PartWriter::open(path, {{64, 48}, kFps, true});
  ff::FramePtr frame = greyFrame(64, 48);
  std::int64_t sample = 0;
  for (int index = 0; index < frames; ++index) {
    part->writeVideo(*frame, index);
    std::vector<std::vector<float>> planes(kRecordingChannels);
    for (int i = 0; i < kRecordingSampleRate / kFps; ++i, ++sample) {
      const auto value = static_cast<float>(
          0.5 * std::sin(2 * std::numbers::pi * hz * double(sample) / kRecordingSampleRate));
      for (auto& plane : planes) plane.push_back(value);
    }
    part->writeAudio(planes);
  }
  part->finish();
}

// A steady tone from the part's first sample plays from its first moment, in step with the
// picture, which starts at zero a frame apart: the sound encoder's priming is not in the
// part, where it would push the picture and the sound 21 ms later than the first frame.
TEST(PartWriter, ThePartsSoundStartsWithItsFirstSample) {
  QTemporaryDir folder;
  const std::filesystem::path path = folder.path().toStdString() + "/part.mp4";
  writeTonePart(path, kFps, 1000);
  const std::vector<double> frames = frameTimes(path, false);
  ASSERT_EQ(frames.size(), std::size_t(kFps));
  for (int index = 0; index < kFps; ++index) {
    EXPECT_NEAR(frames[std::size_t(index)], double(index) / kFps, 1e-3) << "frame " << index;
  }
  const std::vector<float> sound = testing::takeSound(path);
  testing::ToneBreakFinder tone(1000);
  tone.feed(sound.data(), sound.size());
  ASSERT_GE(tone.readings().size(), 49u);
  // The first stretch holds the encoder's fade-in; from the second on the tone is whole (its
  // two channels mixed down to 0.707) and where it was written: in phase with the reference
  // sine.
  for (std::size_t k = 1; k < 49; ++k) {
    EXPECT_NEAR(tone.readings()[k].amplitude, 0.707, 0.03) << "stretch " << k;
    EXPECT_NEAR(tone.readings()[k].phase, -std::numbers::pi / 2, 0.1) << "stretch " << k;
  }
}

// Parts joined into a take, each with a tone from its first picture on: after the join each
// part's tone still plays in step with that picture, however much sound the part's last
// encoded frame held (46 pictures hold 87 frames of sound less three quarters of one). At
// 440 Hz a shift of whole milliseconds shows as well.
TEST(PartWriter, EachJoinedPartsSoundStaysWithItsPicture) {
  QTemporaryDir folder;
  const std::filesystem::path dir = folder.path().toStdString();
  constexpr int kPartFrames = 46;
  std::vector<std::filesystem::path> parts;
  for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) {
    parts.push_back(dir / name);
    writeTonePart(parts.back(), kPartFrames, 440);
  }
  Exporter::concat(parts, dir / "take.mp4");
  const std::vector<double> frames = frameTimes(dir / "take.mp4", false);
  ASSERT_EQ(frames.size(), std::size_t(3 * kPartFrames));
  const std::vector<float> sound = testing::takeSound(dir / "take.mp4");
  for (std::size_t part = 0; part < parts.size(); ++part) {
    SCOPED_TRACE(part);
    const auto first = static_cast<std::size_t>(
        std::llround(frames[part * kPartFrames] * testing::kTakeSoundRate));
    ASSERT_LT(first + testing::kTakeSoundRate, sound.size());
    testing::ToneBreakFinder tone(440);
    tone.feed(sound.data() + first, testing::kTakeSoundRate);
    // Past the first two stretches, where a part's sound fades in, its tone is in phase
    // with a sine that starts at its first picture.
    for (std::size_t k = 2; k < 10; ++k) {
      EXPECT_NEAR(tone.readings()[k].amplitude, 0.707, 0.03) << "stretch " << k;
      EXPECT_NEAR(tone.readings()[k].phase, -std::numbers::pi / 2, 0.1) << "stretch " << k;
    }
  }
}

}  // namespace
}  // namespace host
