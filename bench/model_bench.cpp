// The project file and the storyboard on a generated two-hour take, each beside a
// baseline measured in the same run: reading against nlohmann's parser building its own
// tree, encoding against nlohmann's pretty dump of a ready tree, writing against that dump
// replaced into place the same way, tightening against one walk of the cut per range.
// Prints ours / baseline ratios and our times against the targets.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "base/files.h"
#include "bench/long_take.h"
#include "bench/side_by_side.h"
#include "core/model/sidecar_editor.h"
#include "core/model/storyboard.h"

namespace {

namespace fs = std::filesystem;

// A private folder for the files, removed at exit.
class Workspace {
 public:
  Workspace() {
    std::string pattern = (fs::temp_directory_path() / "brevanta-model-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    take_ = bench::makeLongTake();
    core::SidecarEditor::write(sidecarPath(), take_);
    text_ = base::readFile(sidecarPath());
  }
  ~Workspace() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  std::string sidecarPath() const { return (folder_ / "Long take.quorvane.json").string(); }
  std::string scratchPath() const { return (folder_ / "Scratch.quorvane.json").string(); }
  const core::Sidecar& take() const { return take_; }
  const std::string& text() const { return text_; }

 private:
  fs::path folder_;
  core::Sidecar take_;
  std::string text_;
};

Workspace& workspace() {
  static Workspace instance;
  return instance;
}

void readOurs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(core::SidecarEditor::read(workspace().sidecarPath()));
  state.counters["bytes"] = static_cast<double>(workspace().text().size());
}
void readBaseline(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(base::Json::parse(base::readFile(workspace().sidecarPath())));
  }
}

void encodeOurs(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(base::writeJson(workspace().take().toJson(), base::JsonStyle::pretty));
  }
}
void encodeBaseline(benchmark::State& state) {
  const base::Json document = workspace().take().toJson();
  for (auto _ : state) benchmark::DoNotOptimize(document.dump(2));
}

// Both sides replace the file the same durable way (temporary file, flush, rename).
void writeOurs(benchmark::State& state) {
  for (auto _ : state) core::SidecarEditor::write(workspace().scratchPath(), workspace().take());
}
void writeBaseline(benchmark::State& state) {
  const base::Json document = workspace().take().toJson();
  for (auto _ : state) base::writeFileAtomically(workspace().scratchPath(), document.dump(2));
}

void tightenOurs(benchmark::State& state) {
  core::Sidecar original = workspace().take();
  const auto ranges = bench::tighteningRanges(core::Storyboard(original).renderedDurationMs());
  for (auto _ : state) {
    state.PauseTiming();
    core::Sidecar sidecar = original;
    state.ResumeTiming();
    core::Storyboard board(sidecar);
    for (const auto& [a, b] : ranges) board.snipOutputRangeRaw(a, b);
    benchmark::DoNotOptimize(sidecar.order.data());
  }
}
void tightenBaseline(benchmark::State& state) {
  core::Sidecar sidecar = workspace().take();
  core::Storyboard board(sidecar);
  const auto ranges = bench::tighteningRanges(board.renderedDurationMs());
  for (auto _ : state) {
    for (std::size_t i = 0; i < ranges.size(); ++i) benchmark::DoNotOptimize(board.renderPlan());
  }
}

void outputCuesOurs(benchmark::State& state) {
  core::Sidecar sidecar = workspace().take();
  core::Storyboard board(sidecar);
  for (auto _ : state) benchmark::DoNotOptimize(board.outputCues());
}
void outputCuesBaseline(benchmark::State& state) {
  // Copying the cues is the least that producing them in output order costs.
  for (auto _ : state) benchmark::DoNotOptimize(std::vector(workspace().take().cues));
}

struct Pair {
  const char* name;
  void (*ours)(benchmark::State&);
  void (*baseline)(benchmark::State&);
  double targetMs;  // 0 when the issue sets none
};

constexpr Pair kPairs[] = {
    {"read", readOurs, readBaseline, 30},
    {"encode", encodeOurs, encodeBaseline, 0},
    {"write", writeOurs, writeBaseline, 20},
    {"tighten500", tightenOurs, tightenBaseline, 200},
    {"outputCues", outputCuesOurs, outputCuesBaseline, 0},
};

}  // namespace

int main(int argc, char** argv) {
  workspace();
  for (const Pair& pair : kPairs) {
    bench::registerSideBySide(pair.name, pair.ours, pair.baseline, [](auto* run) {
      run->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    });
  }
  benchmark::Initialize(&argc, argv);
  bench::SideBySideReporter reporter(bench::KeptTime::median);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nlong take: %zu bytes\n", workspace().text().size());
  std::printf("%-12s %10s %10s %10s %10s\n", "operation", "ours ms", "base ms", "ratio", "target ms");
  for (const Pair& pair : kPairs) {
    const double ours = reporter.milliseconds(std::string(pair.name) + "/ours");
    const double baseline = reporter.milliseconds(std::string(pair.name) + "/baseline");
    if (ours <= 0 || baseline <= 0) continue;
    std::printf("%-12s %10.2f %10.2f %10.2f %10s\n", pair.name, ours, baseline, ours / baseline,
                pair.targetMs > 0 ? std::to_string(static_cast<int>(pair.targetMs)).c_str() : "-");
  }
  benchmark::Shutdown();
}
