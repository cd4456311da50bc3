// One grab of a 1280 × 720 window, pointer drawn in: from the window's own picture
// (Composite), as window recordings are made, beside the screen grabber (x11grab) over the
// same rectangle of the screen, as display and region recordings are made and as window
// recordings were. Neither waits for a frame interval: each iteration is one grab. Needs
// the desktop of scripts/lib/desktop.sh.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include "bench/side_by_side.h"
#include "host/recorder/screen_source.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// A frame interval of a microsecond: shorter than any grab, so no source ever waits.
constexpr int kUnpaced = 1'000'000;

// A plain window of another client, on screen until the benchmarks end.
class BenchWindow {
 public:
  BenchWindow() : connection_(xcb_connect(nullptr, nullptr)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    root_ = screen->root;
    id_ = xcb_generate_id(connection_);
    const std::uint32_t background = 0x3366aa;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id_, root_, 0, 0, kWidth, kHeight, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      &background);
    xcb_map_window(connection_, id_);
    xcb_flush(connection_);
  }
  ~BenchWindow() { xcb_disconnect(connection_); }
  BenchWindow(const BenchWindow&) = delete;
  BenchWindow& operator=(const BenchWindow&) = delete;

  std::uint32_t id() const { return id_; }

  // Where the window manager put it, once it is on screen.
  std::optional<host::PixelRect> frame() const {
    for (int attempt = 0; attempt < 100; ++attempt) {
      xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
          connection_, xcb_get_window_attributes(connection_, id_), nullptr);
      const bool viewable =
          attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
      std::free(attributes);
      if (viewable) {
        xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, id_, root_, 0, 0), nullptr);
        if (origin == nullptr) return std::nullopt;
        const host::PixelRect frame{origin->dst_x, origin->dst_y, kWidth, kHeight};
        std::free(origin);
        return frame;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

 private:
  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
  xcb_window_t id_ = 0;
};

std::unique_ptr<BenchWindow> window;
host::PixelRect windowFrame;

void grabEach(benchmark::State& state, host::ScreenSource& source) {
  for (auto _ : state) benchmark::DoNotOptimize(source.next());
}

void windowPicture(benchmark::State& state) {
  const std::unique_ptr<host::ScreenSource> source =
      host::openWindowPicture(window->id(), kUnpaced);
  if (!source) return state.SkipWithError("the X server has no Composite extension");
  grabEach(state, *source);
}

void screenArea(benchmark::State& state) {
  const std::unique_ptr<host::ScreenSource> source =
      host::openScreenGrabber({std::nullopt, windowFrame}, kUnpaced);
  grabEach(state, *source);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr) {
    std::fputs("screen_grab_bench: needs an X display\n", stderr);
    return 1;
  }
  window = std::make_unique<BenchWindow>();
  const std::optional<host::PixelRect> frame = window->frame();
  if (!frame) {
    std::fputs("screen_grab_bench: the window did not come on screen\n", stderr);
    return 1;
  }
  windowFrame = *frame;
  // Pairs taken in turn, the fastest of each side kept, so that a busy machine weighs on
  // both alike.
  for (int pair = 0; pair < 5; ++pair) {
    bench::registerSideBySide("grab", windowPicture, screenArea,
                              [](benchmark::internal::Benchmark* run) {
                                run->Unit(benchmark::kMicrosecond)->MinTime(1);
                              });
  }
  benchmark::Initialize(&argc, argv);
  bench::SideBySideReporter reporter(bench::KeptTime::best);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-44s %10s %10s %8s\n", "one grab of a 1280x720 window (ms)", "ours",
              "baseline", "ratio");
  std::printf("%-44s %10.3f %10.3f %8.2f\n", "  own picture (Composite) / x11grab area",
              reporter.milliseconds("grab/ours"), reporter.milliseconds("grab/baseline"),
              reporter.ratio("grab"));
  benchmark::Shutdown();
  window.reset();
}
