// The program measured side by side with itself:
//   start to the first painted palette        vs start to a control socket that answers
//     (the real executable started as a process, timed from outside; medians of starts)
//   CPU of the main thread, palette idle       vs the same with the window hidden
//   CPU of the main thread while recording     vs the same with the window hidden
//     (the program in process: its main window, the application library loaded by the
//     default rule, the real host services)
// CPU is the main thread's own time in a window of wall time (the recorder's work runs on
// threads of its own); "% of a core" is that time over the window. Needs the desktop of
// scripts/lib/desktop.sh.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "base/user_folders.h"
#include "bench/program_start.h"
#include "bench/side_by_side.h"
#include "host/app/main_window.h"
#include "host/app/system_services.h"

namespace {

constexpr int kStartTimeoutMs = 30000;
constexpr std::chrono::milliseconds kStartTimeout{kStartTimeoutMs};
constexpr int kStarts = 15;
constexpr double kCpuWindowSeconds = 3;

double threadCpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Runs the event loop for `milliseconds`, asleep while nothing happens (processEvents with
// a time limit never sleeps, and would be the busiest thing measured).
void turnEventLoop(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// Notes when the palette's record button is first painted: the palette, with the
// permissions and sources read, is on screen.
class FirstPaint : public QObject {
 public:
  FirstPaint() { qApp->installEventFilter(this); }
  ~FirstPaint() override { qApp->removeEventFilter(this); }

  bool seen() const { return seen_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (seen_ || event->type() != QEvent::Paint) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    seen_ = button != nullptr && button->accessibleName() == QLatin1String("Start recording");
    return false;
  }

 private:
  bool seen_ = false;
};

// One request over a connection of its own; the reply line, or nothing when the socket
// does not answer within `timeoutMs`.
std::optional<QByteArray> request(const QByteArray& line, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(base::controlSocketFile().string()));
  if (socket.state() != QLocalSocket::ConnectedState) return std::nullopt;
  socket.write(line + '\n');
  QElapsedTimer timer;
  timer.start();
  while (!socket.canReadLine()) {
    if (timer.elapsed() > timeoutMs || socket.state() != QLocalSocket::ConnectedState) {
      return std::nullopt;
    }
    turnEventLoop(1);
  }
  return socket.readLine();
}

// The program's window with the application library in it, shown.
class Program {
 public:
  Program() : window_(host::makeSystemCaptureServices(), host::systemPlayerEndpoint()) {
    if (const std::string failure = window_.startApplication(); !failure.empty()) {
      std::fprintf(stderr, "the application library did not load: %s\n", failure.c_str());
      std::exit(1);
    }
    window_.show();
  }

  host::MainWindow& window() { return window_; }

 private:
  host::MainWindow window_;
};

// The real program, started as a process beside this one.
std::string programFile() {
  return (QCoreApplication::applicationDirPath() + QStringLiteral("/brevanta")).toStdString();
}

// Every start of the program, for the medians: its two times are compared within each start,
// as the machine's load changes between starts far more than within one.
std::vector<bench::ProgramStart> starts;

void startProgram(benchmark::State& state) {
  for (auto _ : state) {
    const auto times = bench::timeProgramStart(programFile(), kStartTimeout);
    if (!times) return state.SkipWithError("the palette or the socket never came");
    state.SetIterationTime(times->palette);
    starts.push_back(*times);
  }
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

double medianOf(double (*measure)(const bench::ProgramStart&)) {
  std::vector<double> values;
  for (const bench::ProgramStart& start : starts) values.push_back(measure(start));
  return median(std::move(values));
}

// One program for the CPU figures, idle with its palette painted.
Program& runningProgram() {
  static Program* program = [] {
    QElapsedTimer clock;
    clock.start();
    FirstPaint paint;
    auto* started = new Program;
    while (!paint.seen() && clock.elapsed() < kStartTimeoutMs) turnEventLoop(10);
    // Whatever start-up still does settles before anything is measured.
    clock.restart();
    while (clock.elapsed() < 1000) turnEventLoop(50);
    return started;
  }();
  return *program;
}

// Main-thread CPU seconds over each window of wall time, the window shown or hidden.
void measureCpu(benchmark::State& state, bool shown) {
  Program& program = runningProgram();
  program.window().setVisible(shown);
  for (auto _ : state) {
    const double before = threadCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kCpuWindowSeconds * 1000) turnEventLoop(100);
    const double cpu = threadCpuSeconds() - before;
    state.SetIterationTime(cpu);
    state.counters["core%"] = cpu / (clock.nsecsElapsed() / 1e9) * 100;
  }
  program.window().setVisible(true);
}

void idleShown(benchmark::State& state) { measureCpu(state, true); }
void idleHidden(benchmark::State& state) { measureCpu(state, false); }

bool recording = false;

void startRecording() {
  if (recording) return;
  runningProgram();
  recording = request(R"({"id":2,"method":"record.start","params":{"kind":"display",)"
                      R"("mic":false,"systemAudio":false}})",
                      kStartTimeoutMs)
                  .value_or("")
                  .contains(R"("ok":true)");
}

void recordingShown(benchmark::State& state) {
  startRecording();
  if (!recording) return state.SkipWithError("the recording did not start");
  measureCpu(state, true);
}

void recordingHidden(benchmark::State& state) {
  startRecording();
  if (!recording) return state.SkipWithError("the recording did not start");
  measureCpu(state, false);
}

// A private home, runtime and settings folder, so that the program neither reads the
// person's settings nor replaces a running program's control socket.
void usePrivateFolders(const QTemporaryDir& folder) {
  const QByteArray path = folder.path().toUtf8();
  qputenv("HOME", path);
  qputenv("XDG_RUNTIME_DIR", path);
  qunsetenv("XDG_CONFIG_HOME");
  qputenv("LANGUAGE", "en");  // the palette is found by its English button
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir folder;
  usePrivateFolders(folder);
  QApplication app(argc, argv);
  const auto manual = [](benchmark::internal::Benchmark* run) {
    run->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
  };
  benchmark::RegisterBenchmark("start", startProgram)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(kStarts);
  bench::registerSideBySide("idle", idleShown, idleHidden, manual);
  bench::registerSideBySide("recording", recordingShown, recordingHidden, manual);
  benchmark::Initialize(&argc, argv);
  bench::SideBySideReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (recording) request(R"({"id":3,"method":"record.stop"})", kStartTimeoutMs);

  const auto percent = [&](const std::string& name) {
    return reporter.milliseconds(name) / 1000 / kCpuWindowSeconds * 100;
  };
  std::printf("\n%-40s %s\n", "measure", "ours / baseline");
  std::printf("%-40s %.2f (target under 1.30; median of %zu starts)\n",
              "start: first painted palette / socket",
              medianOf([](const auto& start) { return start.palette / start.socket; }),
              starts.size());
  std::printf("%-40s %.2f\n", "idle: shown / hidden (main thread CPU)", reporter.ratio("idle"));
  std::printf("%-40s %.2f\n", "recording: shown / hidden", reporter.ratio("recording"));
  // The window's first paint of anything: what the window manager and the X server take to
  // show a window at all.
  std::printf("%-40s %.0f ms, socket %.0f ms, window %.0f ms (medians)\n",
              "start to first painted palette",
              medianOf([](const auto& start) { return start.palette * 1000; }),
              medianOf([](const auto& start) { return start.socket * 1000; }),
              medianOf([](const auto& start) { return start.window * 1000; }));
  std::printf("%-40s %.3f %% of a core (hidden %.3f %%, target under 0.5 %%)\n", "idle palette",
              percent("idle/ours"), percent("idle/baseline"));
  std::printf("%-40s %.3f %% of a core (hidden %.3f %%, palette's share %.3f %%, target under "
              "2 %%)\n",
              "recording", percent("recording/ours"), percent("recording/baseline"),
              percent("recording/ours") - percent("recording/baseline"));
  benchmark::Shutdown();
}
