// The library screen on 2,000 takes, each a 5 s video (hard links of one generated file)
// with a project file holding a transcript, its thumbnails made by the host's real frame
// reader over the channel. Beside baselines measured in the same run: opening the screen
// until its first cards are painted, beside the store's scan alone; a search keystroke
// until the grid shows the result, beside the store's filtering alone; and the memory while
// the grid scrolls from top to bottom, against the idle program. Prints the figures, their
// ratios and the targets.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include "base/json.h"
#include "bench/side_by_side.h"
#include "core/channels/capture_channel.h"
#include "core/library/library_store.h"
#include "engine/binary_messenger.h"
#include "host/bridge/capture_bridge.h"
#include "host/media/file_thumbnail.h"
#include "ui/library/card_grid.h"
#include "ui/library/library_card.h"
#include "ui/library/library_screen.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kTakes = 2000;
constexpr int kTakeMs = 5000;
constexpr double kOpenTargetMs = 1000;
constexpr double kKeystrokeTargetMs = 50;
constexpr double kMemoryTargetMb = 150;
// One take in thirteen says this in its transcript.
const char* const kWords[] = {"so", "here", "we", "open", "the", "editor", "and",
                              "trim", "this", "take", "before", "sharing", "export"};

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A 5 s take's project file: two segments and a transcript of three cues.
base::Json takeDocument(int index) {
  base::Json document = base::Json::object();
  document["specVersion"] = "0.2";
  document["generator"] = "brevanta/0.1.0";
  document["media"] = {{"file", "Take " + std::to_string(index) + ".mp4"},
                       {"durationMs", kTakeMs}};
  document["segments"] = {{{"id", "seg_01"}, {"sourceInMs", 0}, {"sourceOutMs", 2500}},
                          {{"id", "seg_02"}, {"sourceInMs", 2500}, {"sourceOutMs", kTakeMs}}};
  document["order"] = {"seg_01", "seg_02"};
  base::Json cues = base::Json::array();
  for (int cue = 0; cue < 3; ++cue) {
    std::string text;
    for (int word = 0; word < 10; ++word) {
      if (word > 0) text += ' ';
      text += kWords[(index * 7 + cue * 3 + word * 5) % 12];
    }
    if (cue == 2 && index % 13 == 0) text += " export";
    cues.push_back({{"segId", "seg_01"}, {"startMs", cue * 1500}, {"endMs", cue * 1500 + 1400},
                    {"text", text}});
  }
  document["transcript"] = {{"cues", std::move(cues)}};
  document["chapters"] = base::Json::array();
  document["ai"] = {{"title", "Demo " + std::to_string(index)}};
  document["createdAt"] = "2026-12-01T18:40:09.250Z";
  return document;
}

// The recordings folder, removed at exit, and the host's frame reader on the other end of
// the capture channel.
class Workspace {
 public:
  Workspace() {
    std::string pattern = (fs::temp_directory_path() / "brevanta-library-screen-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    const std::string video = (folder_ / "source.video").string();
    const int made = QProcess::execute(
        "ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                   "testsrc2=size=1280x720:rate=30", "-t", "5", "-c:v", "libx264",
                   "-pix_fmt", "yuv420p", "-f", "mp4", QString::fromStdString(video)});
    if (made != 0) std::abort();
    for (int i = 0; i < kTakes; ++i) {
      const std::string name = "Take " + std::to_string(i);
      std::ofstream(folder_ / (name + ".quorvane.json"), std::ios::binary)
          << base::writeJson(takeDocument(i), base::JsonStyle::pretty);
      fs::create_hard_link(video, folder_ / (name + ".mp4"));
    }
    auto [host, app] = engine::BinaryMessenger::createPair();
    host_ = std::move(host);
    app_ = std::move(app);
    host::CaptureServices services;
    services.fileThumbnails = std::make_shared<host::MediaFileThumbnails>();
    bridge_ = std::make_unique<host::CaptureBridge>(*host_, nullptr, std::move(services));
    capture_ = std::make_shared<core::MethodChannelCapture>(*app_);
  }
  ~Workspace() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  std::string folder() const { return folder_.string(); }
  const std::shared_ptr<core::MethodChannelCapture>& capture() const { return capture_; }

 private:
  fs::path folder_;
  std::unique_ptr<engine::BinaryMessenger> host_;
  std::unique_ptr<engine::BinaryMessenger> app_;
  std::unique_ptr<host::CaptureBridge> bridge_;
  std::shared_ptr<core::MethodChannelCapture> capture_;
};

Workspace& workspace() {
  static Workspace instance;
  return instance;
}

// Counts the paint events of the grid's cards, so a run can wait for the first picture of
// them on screen.
class CardPaints : public QObject {
 public:
  CardPaints() { qApp->installEventFilter(this); }
  int count() const { return count_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint &&
        dynamic_cast<ui::library::detail::LibraryCard*>(watched) != nullptr) {
      ++count_;
    }
    return false;
  }

 private:
  int count_ = 0;
};

bool waitFor(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 60000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// The library as the navigation opens it, in a window of the library's size.
std::unique_ptr<ui::LibraryScreen> openScreen() {
  auto store = std::make_shared<core::LibraryStore>(workspace().folder());
  auto screen = std::make_unique<ui::LibraryScreen>(store, workspace().capture(),
                                                    ui::LibraryActions{[](auto&) {}, [] {}});
  screen->resize(980, 700);
  screen->show();
  return screen;
}

bool framesShown(const ui::LibraryScreen& screen) {
  for (const auto* card : screen.grid().builtCards()) {
    if (!card->hasPicture()) return false;
  }
  return true;
}

double framesMs = 0;  // from pushing the screen to every visible card's picture

void openOurs(benchmark::State& state) {
  CardPaints paints;
  for (auto _ : state) {
    const int before = paints.count();
    const auto start = Clock::now();
    auto screen = openScreen();
    if (!waitFor([&] { return paints.count() > before; })) state.SkipWithError("no card painted");
    state.SetIterationTime(millisecondsSince(start) / 1e3);
    if (!waitFor([&] { return framesShown(*screen); })) state.SkipWithError("frames missing");
    framesMs = millisecondsSince(start);
  }
}

void openBaseline(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Clock::now();
    core::LibraryStore store(workspace().folder());
    store.scan();
    state.SetIterationTime(millisecondsSince(start) / 1e3);
    if (store.all().size() != kTakes) state.SkipWithError("takes missing from the scan");
  }
}

// The first letter typed over the whole library: every take's transcript is searched, and
// the grid goes from all takes to the one in thirteen that says "export" (the only "x").
void keystrokeOurs(benchmark::State& state) {
  CardPaints paints;
  auto screen = openScreen();
  waitFor([&] { return framesShown(*screen); });
  QLineEdit& field = screen->searchField();
  for (auto _ : state) {
    const int before = paints.count();
    const auto start = Clock::now();
    field.insert("x");
    if (!waitFor([&] { return paints.count() > before; })) state.SkipWithError("no result shown");
    state.SetIterationTime(millisecondsSince(start) / 1e3);
    field.backspace();
    waitFor([&] { return framesShown(*screen); });
  }
}

void keystrokeBaseline(benchmark::State& state) {
  core::LibraryStore store(workspace().folder());
  store.scan();
  for (auto _ : state) {
    const auto start = Clock::now();
    store.search("x");
    benchmark::DoNotOptimize(store.entries());
    state.SetIterationTime(millisecondsSince(start) / 1e3);
    store.search("");
  }
}

double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

struct ScrollMemory {
  double idleMb = 0;
  double openMb = 0;  // the screen open, its first frames shown
  double peakMb = 0;  // the most while scrolling to the bottom
  double endMb = 0;   // at the bottom
};

// Scrolls the grid a page at a time from top to bottom, each page's frames shown before the
// next, sampling the resident memory.
ScrollMemory scrollMemory() {
  ScrollMemory memory;
  memory.idleMb = residentMegabytes();
  auto screen = openScreen();
  waitFor([&] { return framesShown(*screen); });
  memory.openMb = memory.peakMb = residentMegabytes();
  QScrollBar& bar = *screen->grid().verticalScrollBar();
  while (bar.value() < bar.maximum()) {
    bar.setValue(bar.value() + bar.pageStep());
    if (!waitFor([&] { return framesShown(*screen); })) std::abort();
    memory.peakMb = std::max(memory.peakMb, residentMegabytes());
  }
  memory.endMb = residentMegabytes();
  return memory;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  workspace();
  const auto configure = [](benchmark::internal::Benchmark* run) {
    run->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(3);
  };
  bench::registerSideBySide("open", openOurs, openBaseline, configure);
  bench::registerSideBySide("keystroke", keystrokeOurs, keystrokeBaseline, configure);
  benchmark::Initialize(&argc, argv);
  // First, while the idle program has not yet held a screen.
  const ScrollMemory memory = scrollMemory();
  bench::SideBySideReporter reporter(bench::KeptTime::best);
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n%-36s %10s %10s %8s %8s\n", "measure", "ours", "baseline", "ratio", "target");
  std::printf("%-36s %10.1f %10.1f %8.2f %8.0f\n", "open to first cards (ms) / scan",
              reporter.milliseconds("open/ours"), reporter.milliseconds("open/baseline"),
              reporter.ratio("open"), kOpenTargetMs);
  std::printf("%-36s %10.1f %10s %8s %8s\n", "open to every frame in view (ms)", framesMs, "-",
              "-", "-");
  std::printf("%-36s %10.2f %10.2f %8.2f %8.0f\n", "keystroke to result shown (ms) / filter",
              reporter.milliseconds("keystroke/ours"), reporter.milliseconds("keystroke/baseline"),
              reporter.ratio("keystroke"), kKeystrokeTargetMs);
  std::printf("%-36s %10.1f %10.1f %8s %8.0f\n", "scroll to bottom, peak above idle (MB)",
              memory.peakMb - memory.idleMb, 0.0, "-", kMemoryTargetMb);
  std::printf("%-36s %10.1f %10.1f %8.2f %8s\n", "resident at bottom / at top (MB)", memory.endMb,
              memory.openMb, memory.endMb / memory.openMb, "flat");
  benchmark::Shutdown();
}
