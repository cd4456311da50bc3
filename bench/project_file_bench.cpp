// Opening a take whose project file is 61 MB (a long transcript), as the editor and the
// control socket open it, beside a baseline measured in the same run: the same file read
// and decoded on the main thread. The figure is the longest stretch in which the event loop
// did not turn while the take opened. Prints ours, the baseline and their ratio.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include "bench/side_by_side.h"
#include "core/channels/capture_channel.h"
#include "core/channels/player_channel.h"
#include "core/editor/storyboard_store.h"
#include "core/model/sidecar_editor.h"
#include "engine/binary_messenger.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kTargetBytes = 61u << 20;

// A take of two hours with `cues` transcript cues.
core::Sidecar takeWithCues(std::size_t cues) {
  core::Sidecar take;
  take.generator = "brevanta/0.1.0";
  take.file = "Large take.mp4";
  take.durationMs = 2 * 60 * 60 * 1000;
  core::Segment segment;
  segment.id = "seg_01";
  segment.sourceOutMs = take.durationMs;
  take.order.push_back(segment.id);
  take.segments.push_back(segment);
  const std::string words = "and this is what the recording says at this point of the take";
  for (std::size_t cue = 0; cue < cues; ++cue) {
    const auto at = static_cast<std::int64_t>(cue) * 12;
    take.cues.push_back({.segId = "seg_01", .startMs = at, .endMs = at + 10, .text = words});
  }
  return take;
}

// A take whose transcript makes its project file about kTargetBytes long, sized from a
// smaller one written first.
struct LargeTake {
  LargeTake() {
    constexpr std::size_t kSample = 10000;
    core::SidecarEditor::write(sidecarPath(), takeWithCues(kSample));
    const double bytesPerCue =
        static_cast<double>(std::filesystem::file_size(sidecarPath())) / kSample;
    core::SidecarEditor::write(sidecarPath(),
                               takeWithCues(static_cast<std::size_t>(kTargetBytes / bytesPerCue)));
    bytes = std::filesystem::file_size(sidecarPath());
    // Larger than a project file may be, it would not open at all.
    if (bytes > core::kMaxSidecarBytes) std::abort();
  }
  std::string sidecarPath() const { return folder.filePath("Large take.quorvane.json").toStdString(); }

  QTemporaryDir folder;
  std::uintmax_t bytes = 0;
};

LargeTake& largeTake() {
  static LargeTake take;
  return take;
}

// The longest time between two turns of the event loop while `open` runs.
template <typename Open>
double longestStallMs(Open open) {
  Clock::time_point last = Clock::now();
  Clock::duration longest{};
  QTimer ticks;
  ticks.setInterval(0);
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    longest = std::max(longest, now - last);
    last = now;
  });
  ticks.start();
  open();
  longest = std::max(longest, Clock::now() - last);
  return std::chrono::duration<double, std::milli>(longest).count();
}

void openOurs(benchmark::State& state) {
  auto [host, app] = engine::BinaryMessenger::createPair();
  auto capture = std::make_shared<core::MethodChannelCapture>(*app);
  for (auto _ : state) {
    auto store = core::StoryboardStore::create(capture, largeTake().sidecarPath(),
                                               std::make_shared<core::MethodChannelPlayer>(*app));
    state.SetIterationTime(longestStallMs([&] { QCoro::waitFor(store->load()); }) / 1e3);
    if (!store->loaded()) state.SkipWithError("the take did not load");
  }
}

void openBaseline(benchmark::State& state) {
  for (auto _ : state) {
    state.SetIterationTime(longestStallMs([] {
      benchmark::DoNotOptimize(core::SidecarEditor::read(largeTake().sidecarPath()));
    }) / 1e3);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  largeTake();
  bench::registerSideBySide("open61MB", openOurs, openBaseline, [](auto* run) {
    run->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
  });
  benchmark::Initialize(&argc, argv);
  bench::SideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nproject file: %.1f MB\n", static_cast<double>(largeTake().bytes) / (1 << 20));
  std::printf("%-34s %10s %10s %8s\n", "measure", "ours", "baseline", "ratio");
  std::printf("%-34s %10.1f %10.1f %8.3f\n", "longest event-loop stall, ms",
              reporter.milliseconds("open61MB/ours"), reporter.milliseconds("open61MB/baseline"),
              reporter.ratio("open61MB"));
  benchmark::Shutdown();
}
