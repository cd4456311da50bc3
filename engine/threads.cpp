// Posting to the main loop and the background pool.
#include "engine/threads.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

#include "base/errors.h"
#include "base/log.h"

namespace engine {

namespace {

// The project's own pool, so that its bound does not depend on what else uses Qt's global
// pool. Destroyed at exit after waiting for the jobs still running.
class BackgroundPool : public QThreadPool {
 public:
  BackgroundPool() { setMaxThreadCount(QThread::idealThreadCount()); }
};

QThreadPool& backgroundPool() {
  static BackgroundPool pool;
  return pool;
}

void runGuarded(const std::function<void()>& fn, const char* where) noexcept {
  try {
    fn();
  } catch (...) {
    base::debugLog(std::string(where) + " failed: " + base::describeCurrentFailure());
  }
}

}  // namespace

void postToMain(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    // Nothing runs the main loop any more (the program is ending); the work is dropped.
    base::debugLog("postToMain: no application object, work dropped");
    return;
  }
  // Events posted to one object are delivered in the order posted, so posted work runs
  // in order.
  QMetaObject::invokeMethod(
      app, [fn = std::move(fn)] { runGuarded(fn, "main-thread work"); }, Qt::QueuedConnection);
}

void runInBackground(std::function<void()> job) {
  backgroundPool().start([job = std::move(job)] { runGuarded(job, "background job"); });
}

}  // namespace engine
