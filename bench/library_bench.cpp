// Scanning a recordings folder of 2,000 takes whose project files are the size a finished
// ten-minute take has (transcript, peaks, hand-off records), beside a baseline measured in
// the same run: the same files read one after another and parsed by nlohmann's own parser,
// with the same check for each take's media. Prints ours / baseline and our time against
// the 1 s target.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include "base/files.h"
#include "base/json.h"
#include "bench/side_by_side.h"
#include "core/library/library_store.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTakes = 2000;
constexpr int kTakeMs = 10 * 60 * 1000;
constexpr int kCues = 150;
// One peak per 200 ms bucket: 600,000 ms / 200 gives 3000 peak values per take.
constexpr int kPeaks = kTakeMs / 200;
constexpr double kTargetMs = 1000.0;

// A finished take's project file: a dozen segments, a transcript, peaks, a look and the
// hand-off records.
base::Json takeDocument(int index) {
  // Each index gets its own seed, offset by one so index 0 does not start from a zero state; the
  // same index always yields the same file.
  std::uint32_t state = 2654435761u * static_cast<std::uint32_t>(index + 1);
  const auto next = [&state] {
    // A linear congruential step; dropping the low 8 bits discards the bits that repeat with the
    // shortest periods in a power-of-two modulus.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  base::Json document = base::Json::object();
  document["specVersion"] = "0.2";
  document["generator"] = "brevanta/0.1.0";
  document["media"] = {{"file", "Take " + std::to_string(index) + ".mp4"}, {"durationMs", kTakeMs}};
  base::Json segments = base::Json::array();
  base::Json order = base::Json::array();
  for (int i = 0; i < 12; ++i) {
    // Ids are zero-padded to two digits: i = 0 gives seg_01, i = 8 gives seg_09, i = 9 gives
    // seg_10.
    const std::string id = (i < 9 ? "seg_0" : "seg_") + std::to_string(i + 1);
    // Segments 5 and 10 (i = 4 and 9) are deleted, so order lists 10 of the 12 ids.
    const bool kept = i % 5 != 4;
    segments.push_back({{"id", id}, {"sourceInMs", i * kTakeMs / 12},
                        {"sourceOutMs", (i + 1) * kTakeMs / 12},
                        {"state", kept ? "kept" : "deleted"}, {"title", nullptr}});
    if (kept) order.push_back(id);
  }
  document["segments"] = std::move(segments);
  document["order"] = std::move(order);
  static const char* const kWords[] = {"so", "here", "we", "open", "the", "editor", "and",
                                       "trim", "this", "take", "before", "sharing", "it."};
  base::Json cues = base::Json::array();
  for (int i = 0; i < kCues; ++i) {
    std::string text;
    for (int w = 0; w < 9; ++w) {
      if (w > 0) text += ' ';
      text += kWords[next() % std::size(kWords)];
    }
    // Cues start every 4000 ms and last 3500 ms, so the 150 cues span the whole ten minutes
    // without overlapping.
    const int start = i * (kTakeMs / kCues);
    cues.push_back({{"segId", "seg_01"}, {"startMs", start}, {"endMs", start + 3500},
                    {"text", text}});
  }
  document["transcript"] = {{"cues", std::move(cues)}};
  document["chapters"] = base::Json::array();
  document["ai"] = {{"title", "Demo " + std::to_string(index)}};
  document["createdAt"] = "2026-12-01T18:40:09.250Z";
  document["recording"] = {{"capture", "display"},
                           {"video", {{"width", 1920}, {"height", 1080}}},
                           {"pauses", base::Json::array()},
                           {"scraps", base::Json::array()}};
  base::Json peaks = base::Json::array();
  // Values are thousandths from 0.000 to 1.000, drawn from the same generator as the words.
  for (int i = 0; i < kPeaks; ++i) peaks.push_back(static_cast<double>(next() % 1001) / 1000.0);
  document["peaks"] = {{"bucketMs", 200}, {"values", std::move(peaks)}};
  document["look"] = {{"ground", 1}, {"paddingPx", 48}, {"cornerRadiusPx", 12},
                      {"autoZoom", false}, {"smoothCursor", true}};
  document["handoff"] = {
      {"exports", {{{"kind", "file"}, {"path", "/cuts/a.mp4"}, {"renderedAt", "2026-12-02T10:00:00.000Z"}}}},
      {"publishes", base::Json::array()}};
  return document;
}

// A private folder with the takes, removed at exit.
class Library {
 public:
  Library() {
    std::string pattern = (fs::temp_directory_path() / "brevanta-library-bench-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so the string's buffer must be writable; without the
    // folder no benchmark can run, hence the abort.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    for (int i = 0; i < kTakes; ++i) {
      const std::string name = "Take " + std::to_string(i);
      const std::string text = base::writeJson(takeDocument(i), base::JsonStyle::pretty);
      // The sizes written are summed for averageBytes, reported as the bytesPerTake counter.
      bytes_ += text.size();
      std::ofstream(folder_ / (name + ".quorvane.json"), std::ios::binary) << text;
      // A small media file beside each project lets the media check in both scans find every take.
      std::ofstream(folder_ / (name + ".mp4"), std::ios::binary) << "media";
    }
  }
  ~Library() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(folder_, ignored);
  }

  const fs::path& folder() const { return folder_; }
  double averageBytes() const { return static_cast<double>(bytes_) / kTakes; }

 private:
  fs::path folder_;
  std::size_t bytes_ = 0;
};

Library& library() {
  static Library instance;
  return instance;
}

void scanOurs(benchmark::State& state) {
  // One store is built outside the loop, so every iteration rescans with the same store; the size
  // check after each scan confirms all 2000 takes were found.
  core::LibraryStore store(library().folder().string());
  for (auto _ : state) {
    QCoro::waitFor(store.scan());
    if (store.all().size() != kTakes) state.SkipWithError("takes missing from the scan");
  }
  // The counter is set once after the loop, as the average project size over all takes.
  state.counters["bytesPerTake"] = library().averageBytes();
}

void scanBaseline(benchmark::State& state) {
  for (auto _ : state) {
    std::size_t found = 0;
    for (const auto& entry : fs::directory_iterator(library().folder())) {
      const std::string path = entry.path().string();
      // Only regular files with the project suffix are read; the .mp4 files are passed over.
      if (!path.ends_with(".quorvane.json") || !entry.is_regular_file()) continue;
      std::ifstream in(path, std::ios::binary);
      const std::string text{std::istreambuf_iterator<char>(in), {}};
      const base::Json document = base::Json::parse(text);
      // The media name is resolved against the project's own folder, as the store's check would
      // need.
      const std::string media = entry.path().parent_path().string() + "/" +
                                document["media"]["file"].get<std::string>();
      if (base::fileExists(media)) ++found;
    }
    // Keeping found alive stops the compiler from dropping the reads and parses as unused.
    benchmark::DoNotOptimize(found);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The scan reads on the background pool and comes back through the event loop.
  QCoreApplication application(argc, argv);
  bench::registerSideBySide("scan2000", scanOurs, scanBaseline, [](auto* run) {
    // Process CPU time counts the background pool's threads too, while UseRealTime makes wall time
    // the reported figure.
    run->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
  });
  benchmark::Initialize(&argc, argv);
  bench::SideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The reporter keys results as name/ours and name/baseline, matching the name registered above.
  const double ours = reporter.milliseconds("scan2000/ours");
  const double baseline = reporter.milliseconds("scan2000/baseline");
  // The summary is printed only when both runs produced a positive time.
  if (ours > 0 && baseline > 0) {
    std::printf("\n%-18s %s\n", "operation", "ours / baseline (time)");
    std::printf("%-18s %.2f\n", "scan 2000 takes", ours / baseline);
    std::printf("%-18s %.0f ms (target %.0f ms)\n", "our scan", ours, kTargetMs);
  }
  benchmark::Shutdown();
}
