// The storyboard store on a generated two-hour take, beside baselines measured in the same
// run: the memory that a hundred undo steps hold against keeping each step as the whole
// file in compact JSON, and an edit with its save against the save alone. Prints the
// figures, their ratios and the targets.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "base/json.h"
#include "bench/long_take.h"
#include "bench/side_by_side.h"
#include "bench/take_workspace.h"
#include "core/editor/storyboard_store.h"
#include "core/model/sidecar_editor.h"

namespace {

constexpr int kSteps = 100;
constexpr double kMemoryTargetMb = 40;
constexpr double kEditTargetMs = 25;

bench::TakeWorkspace& workspace() {
  static bench::TakeWorkspace instance("store-bench", bench::makeLongTake());
  return instance;
}

// Where the edit of `step` splits the cut: a position that moves through it.
std::int64_t splitPosition(int step, std::int64_t cutMs) {
  return 1234 + static_cast<std::int64_t>(step) * 61'111 % (cutMs - 2000);
}

void splitAt(core::StoryboardStore& store, int step) {
  store.setPlayhead(splitPosition(step, store.totalMs()));
  store.splitHere();
}

// Bytes the heap holds now.
std::size_t heapInUse() {
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
}

double megabytes(std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// The heap that a hundred undo steps of the store hold, beyond the loaded take.
double historyMemoryOurs() {
  auto store = workspace().openStore();
  ::malloc_trim(0);
  const std::size_t before = heapInUse();
  for (int step = 0; step < kSteps; ++step) splitAt(*store, step);
  if (store->undoDepth() != kSteps || store->error()) std::abort();
  return megabytes(heapInUse() - before);
}

// The same hundred splits with each step kept as the whole file in compact JSON.
double historyMemoryBaseline() {
  core::Sidecar take = workspace().take();
  core::Storyboard board(take);
  std::deque<std::string> steps;
  ::malloc_trim(0);
  const std::size_t before = heapInUse();
  for (int step = 0; step < kSteps; ++step) {
    steps.push_back(base::writeJson(take.toJson(), base::JsonStyle::compact));
    board.splitAtOutput(splitPosition(step, board.renderedDurationMs()));
  }
  return megabytes(heapInUse() - before);
}

void editOurs(benchmark::State& state) {
  auto store = workspace().openStore();
  int step = 0;
  for (auto _ : state) splitAt(*store, step++);
  if (store->error()) state.SkipWithError(store->error()->toString().c_str());
}

void editBaseline(benchmark::State& state) {
  auto store = workspace().openStore();
  for (auto _ : state) core::SidecarEditor::write(store->sidecarPath(), store->sidecar());
}

// One undo step: ours shares the unchanged transcript and carried values, the baseline is
// the whole file as compact JSON.
void snapshotOurs(benchmark::State& state) {
  core::SidecarSnapshots snapshots;
  core::Sidecar take = workspace().take();
  std::deque<std::shared_ptr<const core::SidecarSnapshot>> steps;
  for (auto _ : state) {
    steps.push_back(snapshots.take(take));
    take.order.push_back(take.order.front());
    take.order.erase(take.order.begin());
  }
}

void snapshotBaseline(benchmark::State& state) {
  core::Sidecar take = workspace().take();
  std::deque<std::string> steps;
  for (auto _ : state) {
    steps.push_back(base::writeJson(take.toJson(), base::JsonStyle::compact));
    take.order.push_back(take.order.front());
    take.order.erase(take.order.begin());
  }
}

struct Pair {
  const char* name;
  void (*ours)(benchmark::State&);
  void (*baseline)(benchmark::State&);
  const char* unit;
  double target;  // 0 when the issue sets none
};

constexpr Pair kPairs[] = {
    {"editAndSave", editOurs, editBaseline, "ms", kEditTargetMs},
    {"undoStep", snapshotOurs, snapshotBaseline, "ms", 0},
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  workspace();
  for (const Pair& pair : kPairs) {
    bench::registerSideBySide(pair.name, pair.ours, pair.baseline, [](auto* run) {
      run->Unit(benchmark::kMillisecond)
          ->Iterations(kSteps)
          ->Repetitions(3)
          ->ReportAggregatesOnly(false);
    });
  }
  benchmark::Initialize(&argc, argv);
  bench::SideBySideReporter reporter(bench::KeptTime::best);
  benchmark::RunSpecifiedBenchmarks(&reporter);

  const double oursMb = historyMemoryOurs();
  const double baselineMb = historyMemoryBaseline();
  std::printf("\n%-22s %10s %10s %10s %10s\n", "measure", "ours", "baseline", "ratio", "target");
  std::printf("%-22s %10.2f %10.2f %10.2f %10.0f\n", "100 undo steps, MB", oursMb, baselineMb,
              oursMb / baselineMb, kMemoryTargetMb);
  for (const Pair& pair : kPairs) {
    const double ours = reporter.milliseconds(std::string(pair.name) + "/ours");
    const double baseline = reporter.milliseconds(std::string(pair.name) + "/baseline");
    if (ours <= 0 || baseline <= 0) continue;
    std::printf("%-22s %10.2f %10.2f %10.2f %10s\n",
                (std::string(pair.name) + ", " + pair.unit).c_str(), ours, baseline,
                ours / baseline,
                pair.target > 0 ? std::to_string(static_cast<int>(pair.target)).c_str() : "-");
  }
  benchmark::Shutdown();
}
