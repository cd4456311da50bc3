#pragma once

// Benchmarks run in pairs, "<name>/ours" beside "<name>/baseline" in the same process, and
// compared as a ratio after the runs.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

using BenchmarkFunction = void (*)(benchmark::State&);

// Registers "<name>/ours" and then "<name>/baseline", each set up by `configure`.
inline void registerSideBySide(
    const std::string& name, BenchmarkFunction ours, BenchmarkFunction baseline,
    const std::function<void(benchmark::internal::Benchmark*)>& configure = {}) {
  for (const auto& [side, run] : {std::pair{"/ours", ours}, std::pair{"/baseline", baseline}}) {
    benchmark::internal::Benchmark* registered =
        benchmark::RegisterBenchmark((name + side).c_str(), run);
    if (configure) configure(registered);
  }
}

// Which time a benchmark keeps when it reports more than one.
enum class KeptTime {
  last,    // the last one reported
  median,  // the median of its repetitions; the other aggregates are passed over
  best,    // the fastest of its repetitions, which stands up to a busy machine
};

// Keeps each benchmark's time per iteration in milliseconds, so the pairs can be compared
// after the runs.
class SideBySideReporter : public benchmark::ConsoleReporter {
 public:
  explicit SideBySideReporter(KeptTime kept = KeptTime::last) : kept_(kept) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) keep(run);
    ConsoleReporter::ReportRuns(runs);
  }

  // Milliseconds per iteration, or 0 when the benchmark did not run.
  double milliseconds(const std::string& name) const {
    const auto found = times_.find(name);
    return found == times_.end() ? 0.0 : found->second;
  }

  // ours / baseline for the pair `name`, or 0 when either side did not run.
  double ratio(const std::string& name) const {
    const double ours = milliseconds(name + "/ours");
    const double baseline = milliseconds(name + "/baseline");
    return ours > 0 && baseline > 0 ? ours / baseline : 0.0;
  }

 private:
  void keep(const Run& run) {
    const bool aggregate = run.run_type == Run::RT_Aggregate;
    if (kept_ == KeptTime::median && aggregate && run.aggregate_name != "median") return;
    if (kept_ == KeptTime::best && aggregate) return;
    const double ms =
        run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
    auto [entry, inserted] = times_.try_emplace(run.run_name.function_name, ms);
    if (inserted) return;
    entry->second = kept_ == KeptTime::best ? std::min(entry->second, ms) : ms;
  }

  KeptTime kept_;
  std::map<std::string, double> times_;
};

}  // namespace bench
