// The library screen on 2,000 takes, each a 5 s video (hard links of one generated file)
// with a project file holding a transcript, its thumbnails made by the host's real frame
// reader over the channel. Beside baselines measured in the same run: opening the screen
// until its first cards are painted, beside the store's scan alone; a search keystroke
// until the grid shows the result, beside the store's filtering alone; and the memory while
// the grid scrolls to the bottom and back twice, against the idle program, once with a host
// that answers every frame with the same small picture (the screen's share) and once with
// the real frame reader, which runs in the program's own process. Prints the figures, their
// ratios and the targets.
//
// Each memory run is a process of its own (this program started with --scroll-memory), so
// that neither inherits the other's heap.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include "base/json.h"
#include "bench/side_by_side.h"
#include "core/channels/capture_channel.h"
#include "core/library/library_store.h"
#include "engine/binary_messenger.h"
#include "host/bridge/capture_bridge.h"
#include "host/media/file_thumbnail.h"
#include "host/media/thumbnail_png.h"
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

// The recordings folder, removed at exit.
class TakeFolder {
 public:
  TakeFolder() {
    std::string pattern = (fs::temp_directory_path() / "brevanta-library-screen-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    const std::string video = (path_ / "source.video").string();
    const int made = QProcess::execute(
        "ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                   "testsrc2=size=1280x720:rate=30", "-t", "5", "-c:v", "libx264",
                   "-pix_fmt", "yuv420p", "-f", "mp4", QString::fromStdString(video)});
    if (made != 0) std::abort();
    for (int i = 0; i < kTakes; ++i) {
      const std::string name = "Take " + std::to_string(i);
      std::ofstream(path_ / (name + ".quorvane.json"), std::ios::binary)
          << base::writeJson(takeDocument(i), base::JsonStyle::pretty);
      fs::create_hard_link(video, path_ / (name + ".mp4"));
    }
  }
  ~TakeFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

// Answers every frame with the same 320 × 180 picture, encoded once: no decoding.
class FixedThumbnails final : public host::FileThumbnailService {
 public:
  FixedThumbnails() {
    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    png_ = host::encodePng(picture);
  }
  engine::ByteBuffer thumbnail(const host::FileThumbnailRequest&) override { return png_; }

 private:
  engine::ByteBuffer png_;
};

// The capture channel with `thumbnails` in the host's bridge on its other end.
class Host {
 public:
  explicit Host(std::shared_ptr<host::FileThumbnailService> thumbnails) {
    auto [host, app] = engine::BinaryMessenger::createPair();
    host_ = std::move(host);
    app_ = std::move(app);
    host::CaptureServices services;
    services.fileThumbnails = std::move(thumbnails);
    bridge_ = std::make_unique<host::CaptureBridge>(*host_, nullptr, std::move(services));
    capture_ = std::make_shared<core::MethodChannelCapture>(*app_);
  }

  const std::shared_ptr<core::MethodChannelCapture>& capture() const { return capture_; }

 private:
  std::unique_ptr<engine::BinaryMessenger> host_;
  std::unique_ptr<engine::BinaryMessenger> app_;
  std::unique_ptr<host::CaptureBridge> bridge_;
  std::shared_ptr<core::MethodChannelCapture> capture_;
};

const TakeFolder& takeFolder() {
  static TakeFolder folder;
  return folder;
}

const Host& decodingHost() {
  static Host host(std::make_shared<host::MediaFileThumbnails>());
  return host;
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

// The library of `folder` as the navigation opens it, in a window of the library's size.
std::unique_ptr<ui::LibraryScreen> openScreen(const std::string& folder, const Host& host) {
  auto store = std::make_shared<core::LibraryStore>(folder);
  auto screen = std::make_unique<ui::LibraryScreen>(store, host.capture(),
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
    auto screen = openScreen(takeFolder().path(), decodingHost());
    if (!waitFor([&] { return paints.count() > before; })) state.SkipWithError("no card painted");
    state.SetIterationTime(millisecondsSince(start) / 1e3);
    if (!waitFor([&] { return framesShown(*screen); })) state.SkipWithError("frames missing");
    framesMs = millisecondsSince(start);
  }
}

void openBaseline(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Clock::now();
    core::LibraryStore store(takeFolder().path());
    QCoro::waitFor(store.scan());
    state.SetIterationTime(millisecondsSince(start) / 1e3);
    if (store.all().size() != kTakes) state.SkipWithError("takes missing from the scan");
  }
}

// The first letter typed over the whole library: every take's transcript is searched, and
// the grid goes from all takes to the one in thirteen that says "export" (the only "x").
void keystrokeOurs(benchmark::State& state) {
  CardPaints paints;
  auto screen = openScreen(takeFolder().path(), decodingHost());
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
  core::LibraryStore store(takeFolder().path());
  QCoro::waitFor(store.scan());
  for (auto _ : state) {
    const auto start = Clock::now();
    store.search("x");
    benchmark::DoNotOptimize(store.entries());
    state.SetIterationTime(millisecondsSince(start) / 1e3);
    store.search("");
  }
}

// A figure of /proc/self/status, in megabytes.
double statusMegabytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size())) / 1024.0;
  }
  std::abort();
}

double residentMegabytes() { return statusMegabytes("VmRSS:"); }
// The most resident since the last resetPeak(), however briefly: the kernel keeps it.
double peakMegabytes() { return statusMegabytes("VmHWM:"); }
void resetPeak() {
  if (!(std::ofstream("/proc/self/clear_refs") << "5")) std::abort();
}

// Memory of one program, in megabytes: the idle program, and the most above it while it
// scrolls the grid to the bottom and back, the first time (the screen's opening included)
// and the second.
struct ScrollMemory {
  double idle = 0;
  double firstPass = 0;
  double secondPass = 0;
  double growth() const { return secondPass - firstPass; }
};

// Scrolls a page at a time to the bottom and back to the top, each page's frames shown
// before the next.
void scrollDownAndUp(const ui::LibraryScreen& screen) {
  QScrollBar& bar = *screen.grid().verticalScrollBar();
  const auto showPage = [&](int value) {
    bar.setValue(value);
    if (!waitFor([&] { return framesShown(screen); })) std::abort();
  };
  while (bar.value() < bar.maximum()) showPage(bar.value() + bar.pageStep());
  while (bar.value() > 0) showPage(bar.value() - bar.pageStep());
}

ScrollMemory scrollMemory(const std::string& folder, const Host& host) {
  ScrollMemory memory;
  memory.idle = residentMegabytes();
  resetPeak();
  auto screen = openScreen(folder, host);
  if (!waitFor([&] { return framesShown(*screen); })) std::abort();
  scrollDownAndUp(*screen);
  memory.firstPass = peakMegabytes() - memory.idle;
  resetPeak();
  scrollDownAndUp(*screen);
  memory.secondPass = peakMegabytes() - memory.idle;
  return memory;
}

constexpr char kScrollMemoryFlag[] = "--scroll-memory";
constexpr char kFixedPictures[] = "fixed";

// Measures the scroll memory of a fresh program on `host` (`kFixedPictures`, or anything
// else for the real frame reader) and prints it for the program that started this one.
int reportScrollMemory(std::string_view host, const std::string& folder) {
  const ScrollMemory memory =
      host == kFixedPictures
          ? scrollMemory(folder, Host(std::make_shared<FixedThumbnails>()))
          : scrollMemory(folder, Host(std::make_shared<host::MediaFileThumbnails>()));
  std::printf("%f %f %f\n", memory.idle, memory.firstPass, memory.secondPass);
  return 0;
}

// The scroll memory of a program of its own on `host`.
ScrollMemory scrollMemoryApart(const char* host) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {kScrollMemoryFlag, host, QString::fromStdString(takeFolder().path())});
  ScrollMemory memory;
  if (!child.waitForFinished(-1) || child.exitCode() != 0 ||
      std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf", &memory.idle,
                  &memory.firstPass, &memory.secondPass) != 3) {
    std::fprintf(stderr, "the scroll memory run on %s failed\n", host);
    std::abort();
  }
  return memory;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc == 4 && std::string_view(argv[1]) == kScrollMemoryFlag) {
    return reportScrollMemory(argv[2], argv[3]);
  }
  takeFolder();
  const auto configure = [](benchmark::internal::Benchmark* run) {
    run->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(3);
  };
  bench::registerSideBySide("open", openOurs, openBaseline, configure);
  bench::registerSideBySide("keystroke", keystrokeOurs, keystrokeBaseline, configure);
  benchmark::Initialize(&argc, argv);
  const ScrollMemory fixed = scrollMemoryApart(kFixedPictures);
  const ScrollMemory decoding = scrollMemoryApart("decoder");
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

  std::printf("\n%-36s %8s %10s %10s %8s %8s\n", "scroll down and up, twice (MB)", "idle",
              "peak 1st", "peak 2nd", "growth", "target");
  const auto printMemory = [](const char* host, const ScrollMemory& memory) {
    std::printf("%-36s %8.1f %10.1f %10.1f %8.1f %8.0f\n", host, memory.idle, memory.firstPass,
                memory.secondPass, memory.growth(), kMemoryTargetMb);
  };
  printMemory("  fixed pictures (screen alone)", fixed);
  printMemory("  real frame reader", decoding);
  std::printf("peaks are above idle; the target is the peak, and a growth near 0 (flat)\n");
  benchmark::Shutdown();
}
