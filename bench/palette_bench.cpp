// The program in process — its main window, the application library loaded by the default
// rule, the real host services — measured side by side with itself:
//   start to the first painted palette        vs start to a control socket that answers
//   CPU of the main thread, palette idle       vs the same with the window hidden
//   CPU of the main thread while recording     vs the same with the window hidden
// CPU is the main thread's own time in a window of wall time (the recorder's work runs on
// threads of its own); "% of a core" is that time over the window. Needs the desktop of
// scripts/lib/desktop.sh.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "base/user_folders.h"
#include "bench/side_by_side.h"
#include "host/app/main_window.h"
#include "host/app/system_services.h"

namespace {

constexpr int kStartTimeoutMs = 30000;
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

// Notes when the window first paints anything and when the palette's record button is
// first painted (the palette, with the permissions and sources read, is on screen):
// seconds on `clock`.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(const QElapsedTimer& clock) : clock_(clock) {
    qApp->installEventFilter(this);
  }
  ~FirstPaint() override { qApp->removeEventFilter(this); }

  bool seen() const { return palette_ > 0; }
  double palette() const { return palette_; }
  double window() const { return window_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (seen() || event->type() != QEvent::Paint) return false;
    const double now = static_cast<double>(clock_.nsecsElapsed()) / 1e9;
    if (window_ == 0) window_ = now;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button != nullptr && button->accessibleName() == QLatin1String("Start recording")) {
      palette_ = now;
    }
    return false;
  }

 private:
  const QElapsedTimer& clock_;
  double window_ = 0;
  double palette_ = 0;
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

// Seconds from the start of the program until the palette is painted and until the control
// socket answers; fails the benchmark when either takes too long.
struct StartTimes {
  double window = 0;  // the window's first paint of anything
  double palette = 0;
  double socket = 0;
};

std::optional<StartTimes> startProgram() {
  QElapsedTimer clock;
  clock.start();
  FirstPaint paint(clock);
  auto program = std::make_unique<Program>();
  StartTimes times;
  while (!paint.seen() || times.socket == 0) {
    if (clock.elapsed() > kStartTimeoutMs) return std::nullopt;
    if (times.socket == 0 && request(R"({"id":1,"method":"schema"})", 1000)) {
      times.socket = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    }
    turnEventLoop(1);
  }
  times.window = paint.window();
  times.palette = paint.palette();
  program.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return times;
}

void startToPalette(benchmark::State& state) {
  for (auto _ : state) {
    const auto times = startProgram();
    if (!times) return state.SkipWithError("the palette or the socket never came");
    state.SetIterationTime(times->palette);
    // What the window manager and the X server take to show a window at all.
    state.counters["window_ms"] += times->window * 1000;
  }
  state.counters["window_ms"] /= static_cast<double>(state.iterations());
}

void startToSocket(benchmark::State& state) {
  for (auto _ : state) {
    const auto times = startProgram();
    if (!times) return state.SkipWithError("the palette or the socket never came");
    state.SetIterationTime(times->socket);
  }
}

// One program for the CPU figures, idle with its palette painted.
Program& runningProgram() {
  static Program* program = [] {
    QElapsedTimer clock;
    clock.start();
    FirstPaint paint(clock);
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
  bench::registerSideBySide("start", startToPalette, startToSocket, manual);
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
  std::printf("%-40s %.2f (target under 1.30)\n", "start: first painted palette / socket",
              reporter.ratio("start"));
  std::printf("%-40s %.2f\n", "idle: shown / hidden (main thread CPU)", reporter.ratio("idle"));
  std::printf("%-40s %.2f\n", "recording: shown / hidden", reporter.ratio("recording"));
  std::printf("%-40s %.0f ms, socket %.0f ms\n", "start to first painted palette",
              reporter.milliseconds("start/ours"), reporter.milliseconds("start/baseline"));
  std::printf("%-40s %.3f %% of a core (hidden %.3f %%, target under 0.5 %%)\n", "idle palette",
              percent("idle/ours"), percent("idle/baseline"));
  std::printf("%-40s %.3f %% of a core (hidden %.3f %%, palette's share %.3f %%, target under "
              "2 %%)\n",
              "recording", percent("recording/ours"), percent("recording/baseline"),
              percent("recording/ours") - percent("recording/baseline"));
  benchmark::Shutdown();
}
