// The host's export, join, settling of a stopped recording, opening of a take and peaks as
// one command, timed by bench/export.sh, bench/concat.sh, bench/stop.sh and bench/peaks.sh
// beside their command-line baselines.
//
//   media_tool export TAKE OUT GROUND|- PADDING RADIUS IN:OUT[:FILE]...
//   media_tool reencode TAKE OUT IN:OUT[:FILE]...   the export without a look with every
//                                      frame encoded: the way taken when the picture
//                                      cannot be copied
//   media_tool concat TARGET PART...
//   media_tool settle TARGET PART...   the stop's work once capture has ended; prints the
//                                      take's duration
//   media_tool probe FILE [TIMES]      opens and probes a file as every reader of a take does,
//                                      TIMES times (1) so that our start-up weighs little
//   media_tool peaks FILE BUCKETS
//   media_tool record-like SOURCE TAKE  writes SOURCE's picture and sound as the recorder
//                                      writes a take (the benchmarks' recorded takes)
//   media_tool help        (does nothing else: the benchmarks time the start-up with it)
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "host/linux/ff_error.h"
#include "host/linux/ff_input.h"
#include "host/media/audio_peaks.h"
#include "host/media/export_render.h"
#include "host/media/exporter.h"
#include "host/recorder/recorder_settle.h"
#include "tests/host/media/recorded_take.h"

namespace {

int usage() {
  std::fputs("usage: media_tool export TAKE OUT GROUND|- PADDING RADIUS IN:OUT[:FILE]...\n"
             "       media_tool reencode TAKE OUT IN:OUT[:FILE]...\n"
             "       media_tool concat TARGET PART...\n"
             "       media_tool settle TARGET PART...\n"
             "       media_tool probe FILE [TIMES]\n"
             "       media_tool peaks FILE BUCKETS\n"
             "       media_tool record-like SOURCE TAKE\n",
             stderr);
  return 2;
}

// IN:OUT[:FILE] arguments as spans; nothing when one is malformed.
std::optional<std::vector<host::Span>> spansOf(std::vector<std::string>::const_iterator begin,
                                               std::vector<std::string>::const_iterator end) {
  std::vector<host::Span> spans;
  for (auto argument = begin; argument != end; ++argument) {
    const auto colon = argument->find(':');
    if (colon == std::string::npos) return std::nullopt;
    const auto second = argument->find(':', colon + 1);
    host::Span span{std::nullopt, std::stoll(argument->substr(0, colon)),
                    std::stoll(argument->substr(colon + 1, second - colon - 1))};
    if (second != std::string::npos) span.src = argument->substr(second + 1);
    spans.push_back(std::move(span));
  }
  return spans;
}

int exportCut(const std::vector<std::string>& args) {
  if (args.size() < 6) return usage();
  std::optional<host::Look> look;
  if (args[2] != "-") {
    const auto ground = host::Look::color(args[2]);
    if (!ground) return usage();
    look = host::Look{*ground, std::stod(args[3]), std::stod(args[4])};
  }
  const auto spans = spansOf(args.begin() + 5, args.end());
  if (!spans) return usage();
  host::Exporter::exportCut(args[0], *spans, args[1], look);
  return 0;
}

int reencode(const std::vector<std::string>& args) {
  if (args.size() < 3) return usage();
  const auto spans = spansOf(args.begin() + 2, args.end());
  if (!spans) return usage();
  host::renderComposition(host::Exporter::buildComposition(args[0], *spans), std::nullopt, args[1],
                          host::IndexPlacement::front);
  return 0;
}

int concat(const std::vector<std::string>& args) {
  if (args.size() < 2) return usage();
  host::Exporter::concat({args.begin() + 1, args.end()}, args[0]);
  return 0;
}

int settle(const std::vector<std::string>& args) {
  if (args.size() < 2) return usage();
  const host::RecordingResult take =
      host::settleTake({args.begin() + 1, args.end()}, args[0], 0, {}, host::Exporter::concat);
  std::printf("duration_ms %lld\n", static_cast<long long>(take.durationMs));
  return 0;
}

int probe(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) return usage();
  const int times = args.size() == 2 ? std::stoi(args[1]) : 1;
  std::int64_t durationUs = 0;
  for (int i = 0; i < times; ++i) durationUs = host::ff::probe(args[0])->durationUs;
  std::printf("duration_us %lld\n", static_cast<long long>(durationUs));
  return 0;
}

int peaks(const std::vector<std::string>& args) {
  if (args.size() != 2) return usage();
  const auto values = host::AudioPeaks::compute(args[0], std::stoi(args[1]));
  double sum = 0;
  for (double v : values) sum += v;
  std::printf("%zu buckets, mean %.4f\n", values.size(), values.empty() ? 0.0 : sum / values.size());
  return 0;
}

int recordLike(const std::vector<std::string>& args) {
  if (args.size() != 2) return usage();
  media_fixtures::recordLike(args[0], args[1]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  host::ff::logErrorsOnly();
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "export") return exportCut(args);
    if (command == "reencode") return reencode(args);
    if (command == "concat") return concat(args);
    if (command == "settle") return settle(args);
    if (command == "probe") return probe(args);
    if (command == "peaks") return peaks(args);
    if (command == "record-like") return recordLike(args);
    if (command == "help") return usage() == 2 ? 0 : 1;
    return usage();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "media_tool: %s\n", failure.what());
    return 1;
  }
}
