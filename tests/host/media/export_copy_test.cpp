// Copying a cut's compressed samples: judged before writing, and written without the
// muxer's complaints.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include <gtest/gtest.h>

#include "host/media/export_copy.h"
#include "host/media/exporter.h"
#include "tests/host/media/media_fixtures.h"

namespace host {
namespace {

using media_fixtures::makeClip;
using media_fixtures::ScratchFolder;

// FFmpeg's warnings while it lives, in place of its printing them.
class FfmpegWarnings {
 public:
  FfmpegWarnings() { av_log_set_callback(&FfmpegWarnings::keep); }
  ~FfmpegWarnings() { av_log_set_callback(&av_log_default_callback); }
  FfmpegWarnings(const FfmpegWarnings&) = delete;
  FfmpegWarnings& operator=(const FfmpegWarnings&) = delete;

  std::vector<std::string> lines() const {
    const std::lock_guard lock(mutex());
    return kept();
  }

 private:
  static void keep(void*, int level, const char* format, va_list arguments) {
    if (level > AV_LOG_WARNING) return;
    std::string line(1024, '\0');
    const int length = std::vsnprintf(line.data(), line.size(), format, arguments);
    line.resize(static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(line.size()) - 1)));
    const std::lock_guard lock(mutex());
    kept().push_back(std::move(line));
  }
  static std::mutex& mutex() {
    static std::mutex instance;
    return instance;
  }
  static std::vector<std::string>& kept() {
    static std::vector<std::string> instance;
    return instance;
  }
};

TEST(SampleCopy, JudgesEveryCutBeforeWritingAnything) {
  ScratchFolder folder;
  // Picture only, keyframes every second: its cuts are exact exactly on whole seconds.
  const auto take = makeClip(folder / "take.mp4", {.seconds = 4, .tones = {}});
  const auto out = folder / "out.mp4";
  const std::vector<Span> exact{{std::nullopt, 0, 2000}, {std::nullopt, 3000, 4000}};
  EXPECT_TRUE(copyComposition(Exporter::buildComposition(take, exact), out, IndexPlacement::end));

  // The first span could be copied, the second starts between keyframes.
  std::filesystem::remove(out);
  const std::vector<Span> inexact{{std::nullopt, 0, 2000}, {std::nullopt, 2500, 4000}};
  EXPECT_FALSE(copyComposition(Exporter::buildComposition(take, inexact), out, IndexPlacement::end));
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(SampleCopy, CopiedSoundTellsTheMuxerItsFrameSize) {
  ScratchFolder folder;
  const auto first = makeClip(folder / "part-0.mp4", {.seconds = 1});
  const auto second = makeClip(folder / "part-1.mp4", {.seconds = 1});
  const FfmpegWarnings warnings;
  Exporter::concat({first, second}, folder / "take.mp4");
  EXPECT_EQ(warnings.lines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace host
