// The preview player driven over its channel with a view on screen, measured by
// bench/player.sh beside the ffmpeg command line.
//
//   player_tool events TAKE SECONDS         plays SECONDS; prints "events N seconds S"
//   player_tool seek TAKE FROM_MS TO_MS     prints "shown_ms T" per run: from the seek call
//                                           until the view shows the red mark of TO_MS
//   player_tool play TAKE SECONDS           plays SECONDS; prints "cpu C wall W" (seconds)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "host/bridge/player_bridge.h"

namespace {

using Clock = std::chrono::steady_clock;

// Holds both ends of an in-process messenger pair, with the player bridge on the host end and a
// method channel on the app end. A view from the bridge is shown at 960×540, and the session
// counts every "position" call the bridge sends back.
class Session {
 public:
  Session() {
    auto [host, app] = engine::BinaryMessenger::createPair();
    hostEnd_ = std::move(host);
    appEnd_ = std::move(app);
    channel_ = std::make_unique<engine::MethodChannel>(*appEnd_, host::PlayerBridge::kChannelName);
    // The handler answers every call with success so the bridge never waits, and counts only
    // "position". The returned registration is kept in events_ for the session's lifetime.
    events_ = channel_->setMethodCallHandler(engine::MethodChannel::Handler(
        [this](const engine::MethodCall& call, engine::MethodResult result) {
          if (call.method == "position") ++positions;
          result.success();
        }));
    // The bridge takes the host end of the same pair, so calls sent on channel_ reach it.
    bridge_ = std::make_unique<host::PlayerBridge>(*hostEnd_, host::SharedPlayer::Settings{.audioOutput = "null"});
    // The factory is called with a null parent; the widget it returns is owned by `view`.
    view.reset(bridge_->viewFactory()(nullptr));
    view->resize(960, 540);
    view->show();
  }

  // Sends a call and runs the loop until its answer is back.
  void call(std::string method, engine::Value arguments = {}) {
    // The coroutine flips this flag after the answer arrives, and the loop below keeps pumping
    // events until then. Because `call` does not return before `done` is set, the reference stays
    // valid.
    bool done = false;
    // The lambda captures nothing and takes its inputs as parameters, so they are stored in the
    // coroutine frame rather than in a closure that could go away. Any failed call ends the
    // process with status 1.
    auto exchange = [](const engine::MethodChannel& channel, std::string method, engine::Value arguments,
                       bool& done) -> QCoro::Task<void> {
      try {
        co_await channel.invokeMethod(method, std::move(arguments));
      } catch (const std::exception& error) {
        std::fprintf(stderr, "%s failed: %s\n", method.c_str(), error.what());
        std::exit(1);
      }
      done = true;
    };
    auto task = exchange(*channel_, std::move(method), std::move(arguments), done);
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }

  // Loads `take` as one segment that runs from 0 to `outMs`.
  void load(const std::string& take, std::int64_t outMs) {
    engine::ValueMap span{{"inMs", 0}, {"outMs", engine::Value::integer(outMs)}};
    call("load", engine::ValueMap{{"path", take}, {"segments", engine::ValueList{span}}});
  }

  // Runs the loop, sleeping while nothing happens, for `duration`.
  void runFor(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
  }

  // Samples only the centre pixel. For example, (230, 20, 20) counts as red and (230, 80, 20) does
  // not.
  bool centreIsRed() {
    const QColor colour = view->grab().toImage().pixelColor(view->width() / 2, view->height() / 2);
    return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
  }

  int positions = 0;
  std::unique_ptr<QWidget> view;

 private:
  std::unique_ptr<engine::BinaryMessenger> hostEnd_;
  std::unique_ptr<engine::BinaryMessenger> appEnd_;
  std::unique_ptr<engine::MethodChannel> channel_;
  engine::Registration events_;
  std::unique_ptr<host::PlayerBridge> bridge_;
};

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int events(const std::string& take, int seconds) {
  Session session;
  // The span is 5 s longer than the run, so playback does not reach its end: 10 seconds gives an
  // outMs of 15000.
  session.load(take, (seconds + 5) * 1000);
  session.call("play");
  session.runFor(std::chrono::seconds(seconds));
  std::printf("events %d seconds %d\n", session.positions, seconds);
  return 0;
}

int seek(const std::string& take, std::int64_t fromMs, std::int64_t toMs) {
  Session session;
  session.load(take, toMs + 5000);
  // Each of the 7 runs first seeks to fromMs and waits until the centre is no longer red. It then
  // idles for 300 ms so the timed seek starts from a settled view.
  for (int run = 0; run < 7; ++run) {
    session.call("seek", engine::ValueMap{{"ms", engine::Value::integer(fromMs)}});
    while (session.centreIsRed()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    session.runFor(std::chrono::milliseconds(300));
    // The timing starts before the seek call and covers the repeated grabs in the polling loop,
    // each bounded to 1 ms of event processing.
    const auto start = Clock::now();
    session.call("seek", engine::ValueMap{{"ms", engine::Value::integer(toMs)}});
    while (!session.centreIsRed()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    std::printf("shown_ms %.1f\n", std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return 0;
}

int play(const std::string& take, int seconds) {
  Session session;
  session.load(take, (seconds + 5) * 1000);
  // Waits 500 ms after loading so that loading work stays out of the CPU figure.
  session.runFor(std::chrono::milliseconds(500));
  // getrusage covers all threads of this process, so the player's work is counted along with the
  // loop.
  const double cpuBefore = cpuSeconds();
  const auto start = Clock::now();
  session.call("play");
  session.runFor(std::chrono::seconds(seconds));
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("cpu %.3f wall %.3f\n", cpuSeconds() - cpuBefore, wall);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // This must run before QApplication is built; without a display, Qt uses its offscreen platform.
  if (std::getenv("DISPLAY") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  // std::stoi and std::stoll throw on a non-numeric argument. Usage errors return 2.
  if (args.size() == 3 && args[0] == "events") return events(args[1], std::stoi(args[2]));
  if (args.size() == 4 && args[0] == "seek") return seek(args[1], std::stoll(args[2]), std::stoll(args[3]));
  if (args.size() == 3 && args[0] == "play") return play(args[1], std::stoi(args[2]));
  std::fputs("usage: player_tool events TAKE SECONDS | seek TAKE FROM_MS TO_MS | play TAKE SECONDS\n", stderr);
  return 2;
}
