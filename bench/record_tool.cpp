// The host's recorder as a command, run by bench/record.sh beside the ffmpeg command line:
// records the first display with system sound and the microphone, then prints what it
// measured of itself.
//
//   record_tool TAKE SECONDS FPS MAX_EDGE
//
// Prints "name value" lines: frames_captured, frames_dropped, recorded_ms, duration_ms,
// width, height, cpu_s (user + system of this process), max_rss_mb, and rss_mb (the
// resident size every ten seconds, for spotting growth).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTimer>
#include <qcoro/qcorotimer.h>

#include "base/async.h"
#include "base/errors.h"
#include "host/desktop/shareable_content.h"
#include "host/media/exporter.h"
#include "host/recorder/recorder.h"

namespace {

// /proc/self/status reports VmRSS in kB. For example, "VmRSS:   20480 kB" becomes 20.0 MB. The
// function returns 0 if no such line is found.
double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

QCoro::Task<void> record(std::string take, int seconds, int fps, int maxEdge) {
  host::StartRequest request;
  request.kind = "display";
  // .at(0) throws when no display is listed, and run reports that failure.
  request.id = host::queryShareableContent().displays.at(0).id;
  request.mic = true;
  request.systemAudio = true;
  request.path = take;
  request.fps = fps;
  request.maxEdge = maxEdge;
  auto recorder = co_await host::Recorder::start(request, host::Exporter::concat);
  const auto started = std::chrono::steady_clock::now();
  std::vector<double> samples;
  for (int elapsed = 0; elapsed < seconds; ++elapsed) {
    QTimer timer;
    timer.setSingleShot(true);
    // Each wait aims at started + (elapsed+1) s, so late wake-ups do not add up. At elapsed 2,
    // with 2030 ms gone, it waits 970 ms.
    timer.start(std::chrono::milliseconds(1000) * (elapsed + 1) -
                std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - started));
    co_await qCoro(timer).waitForTimeout();
    // Samples are taken at elapsed 0, 10, 20, …, which is after 1 s, 11 s, 21 s of recording.
    if (elapsed % 10 == 0) samples.push_back(residentMegabytes());
  }
  // Measured before stop(), so the time spent finishing the file is excluded.
  const auto recordedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - started).count();
  const host::RecordingResult result = co_await recorder->stop();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Covers user and system time of the whole process, from its start.
  const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                     usage.ru_stime.tv_usec / 1e6;
  std::printf("frames_captured %lld\nframes_dropped %lld\nrecorded_ms %lld\nduration_ms %lld\n"
              "width %lld\nheight %lld\ncpu_s %.3f\nmax_rss_mb %.1f\nrss_mb",
              static_cast<long long>(recorder->framesCaptured()),
              static_cast<long long>(recorder->framesDropped()),
              static_cast<long long>(recordedMs), static_cast<long long>(result.durationMs),
              static_cast<long long>(result.width), static_cast<long long>(result.height), cpu,
              usage.ru_maxrss / 1024.0);
  // The samples follow "rss_mb" on the same line, separated by spaces.
  for (double sample : samples) std::printf(" %.1f", sample);
  std::printf("\n");
}

// Any exception is turned into a message and status 1. The application is asked to quit in both
// cases.
QCoro::Task<void> run(char** argv, int& status) {
  try {
    co_await record(argv[1], std::stoi(argv[2]), std::stoi(argv[3]), std::stoi(argv[4]));
  } catch (...) {
    std::fprintf(stderr, "record_tool: %s\n", base::describeCurrentFailure().c_str());
    status = 1;
  }
  QCoreApplication::quit();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  // The argument count is checked before run indexes argv[1] to argv[4].
  if (argc != 5) {
    std::fputs("usage: record_tool TAKE SECONDS FPS MAX_EDGE\n", stderr);
    return 2;
  }
  int status = 0;
  // The coroutine is handed to base::spawn from inside the running loop. `status` lives in main
  // until exec returns.
  QTimer::singleShot(0, [&] { base::spawn(run(argv, status), "record_tool"); });
  QCoreApplication::exec();
  return status;
}
