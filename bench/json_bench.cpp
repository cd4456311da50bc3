// JSON and number formatting against nlohmann's own reader and writer and the C library,
// measured side by side on the same generated document; prints ours / baseline ratios.
#include <charconv>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "base/json.h"
#include "base/numbers.h"
#include "bench/side_by_side.h"

namespace {

// A document shaped like a large project file: many small records of mixed values.
const base::Json& sampleDocument() {
  // The lambda runs only on the first call and the static keeps its result, so building the
  // document is never part of a timed iteration and every benchmark sees the same records.
  static const base::Json document = [] {
    base::Json segments = base::Json::array();
    // Each of the 2000 records derives from its index: for index 3, inMs is 4110, outMs is 5310
    // and kept is false because 3 % 3 is 0.
    for (int index = 0; index < 2000; ++index) {
      base::Json segment = base::Json::object();
      segment["id"] = "seg_" + std::to_string(index);
      segment["inMs"] = index * 1370;
      segment["outMs"] = index * 1370 + 1200;
      // Adding 1e-7 gives most gains many significant digits, so the writer cannot get away with
      // short number forms.
      segment["gain"] = 0.1 * index + 1e-7;
      // The label holds an em dash, quotes and a newline, so writing must escape characters and
      // carry non-ASCII text through.
      segment["label"] = "Take — \"part\" " + std::to_string(index) + "\n";
      segment["kept"] = index % 3 != 0;
      segment["words"] = base::Json::array({index, index + 0.5, nullptr});
      segments.push_back(std::move(segment));
    }
    base::Json root = base::Json::object();
    root["version"] = 1;
    root["segments"] = std::move(segments);
    return root;
  }();
  return document;
}

const std::string& sampleText() {
  // The text comes from our own pretty writer, once; both parse benchmarks read this same string,
  // so the timing covers parsing alone.
  static const std::string text = base::writeJson(sampleDocument(), base::JsonStyle::pretty);
  return text;
}

void parseOurs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(base::parseJson(sampleText()));
}
void parseBaseline(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(base::Json::parse(sampleText()));
}
void writeOurs(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(base::writeJson(sampleDocument(), base::JsonStyle::pretty));
  }
}
void writeBaseline(benchmark::State& state) {
  // An indent of 2 is the baseline's counterpart to the pretty style used by writeOurs.
  for (auto _ : state) benchmark::DoNotOptimize(sampleDocument().dump(2));
}

// Each iteration converts all seven values, so a reported time covers seven conversions.
constexpr double kNumbers[] = {0.1, 1e-7, 1234.5678, 1e21, 42.0, 0.0625, 3.141592653589793};

void doubleToStringOurs(benchmark::State& state) {
  for (auto _ : state) {
    for (double number : kNumbers) benchmark::DoNotOptimize(base::doubleToString(number));
  }
}
void doubleToStringBaseline(benchmark::State& state) {
  char buffer[64];
  for (auto _ : state) {
    for (double number : kNumbers) {
      // to_chars with no format gives the shortest text that reads back to the same double;
      // building a std::string from it makes the baseline pay for an allocation as ours does.
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
      benchmark::DoNotOptimize(std::string(buffer, result.ptr));
    }
  }
}
void toStringAsFixedOurs(benchmark::State& state) {
  for (auto _ : state) {
    for (double number : kNumbers) benchmark::DoNotOptimize(base::toStringAsFixed(number, 2));
  }
}
void toStringAsFixedBaseline(benchmark::State& state) {
  char buffer[64];
  for (auto _ : state) {
    for (double number : kNumbers) {
      // "%.2f" matches the two decimals asked of toStringAsFixed; the largest value, 1e21, needs
      // 25 characters, well inside the buffer.
      std::snprintf(buffer, sizeof buffer, "%.2f", number);
      benchmark::DoNotOptimize(std::string(buffer));
    }
  }
}

struct Pair {
  const char* name;
  void (*ours)(benchmark::State&);
  void (*baseline)(benchmark::State&);
};

constexpr Pair kPairs[] = {
    {"parse", parseOurs, parseBaseline},
    {"write", writeOurs, writeBaseline},
    {"doubleToString", doubleToStringOurs, doubleToStringBaseline},
    {"toStringAsFixed", toStringAsFixedOurs, toStringAsFixedBaseline},
};

}  // namespace

int main(int argc, char** argv) {
  for (const Pair& pair : kPairs) bench::registerSideBySide(pair.name, pair.ours, pair.baseline);
  benchmark::Initialize(&argc, argv);
  bench::SideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-18s %s\n", "operation", "ours / baseline (time)");
  for (const Pair& pair : kPairs) {
    const double ratio = reporter.ratio(pair.name);
    // A ratio of zero or less is skipped rather than printed.
    if (ratio > 0) std::printf("%-18s %.2f\n", pair.name, ratio);
  }
  benchmark::Shutdown();
}
