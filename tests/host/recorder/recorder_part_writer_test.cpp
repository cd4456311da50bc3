#include "host/recorder/recorder_part_writer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include "host/linux/ff_handles.h"

namespace host {
namespace {

// Times (s) of the keyframes of the file's video.
std::vector<double> keyframes(const std::filesystem::path& file) {
  QProcess probe;
  probe.start("ffprobe", {"-v", "error", "-select_streams", "v", "-skip_frame", "nokey",
                          "-show_entries", "frame=pts_time", "-of", "csv=p=0",
                          QString::fromStdString(file.string())});
  probe.waitForFinished(60000);
  std::vector<double> times;
  // One line a frame; the first frame's side data adds an empty one.
  for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
    if (!line.trimmed().isEmpty()) times.push_back(line.split(',').front().toDouble());
  }
  return times;
}

TEST(PartWriter, PutsAKeyframeEveryTwoSeconds) {
  QTemporaryDir folder;
  const std::filesystem::path path = folder.path().toStdString() + "/part.mp4";
  constexpr int kFps = 25;
  auto part = PartWriter::open(path, {{64, 48}, kFps, false});
  ff::FramePtr frame = ff::allocateFrame();
  frame->format = 0;  // yuv420p
  frame->width = 64;
  frame->height = 48;
  ASSERT_GE(av_frame_get_buffer(frame.get(), 0), 0);
  for (int index = 0; index < kFps * 5; ++index) {
    ASSERT_GE(av_frame_make_writable(frame.get()), 0);
    // A still picture: the encoder sees no scene change that would add keyframes.
    for (int plane = 0; plane < 3; ++plane) {
      std::fill_n(frame->data[plane], frame->linesize[plane] * (plane == 0 ? 48 : 24), 128);
    }
    part->writeVideo(*frame, index);
  }
  part->finish();
  EXPECT_EQ(keyframes(path), (std::vector<double>{0.0, 2.0, 4.0}));
}

}  // namespace
}  // namespace host
