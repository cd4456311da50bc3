/*
 * Routes Qt's messages into whichever LogCapture is alive. The constructor records itself in a
 * file-wide atomic pointer and installs a static handler. The handler appends each message under
 * that capture's mutex, and the readers copy lines out under the same mutex. The destructor puts
 * back the earlier handler, then clears the pointer.
 */
#include "log_capture.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include <QString>

namespace testing_support {

namespace {
std::atomic<LogCapture*> active{nullptr};
}  // namespace

LogCapture::LogCapture() {
  // One capture at a time, since the single pointer can name only one.
  assert(active == nullptr);
  active = this;
  previous_ = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture() {
  // Puts back whatever handler was installed before, which may be Qt's default.
  qInstallMessageHandler(previous_);
  active = nullptr;
}

std::vector<std::string> LogCapture::lines() const {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  for (const Line& line : lines_) texts.push_back(line.text);
  return texts;
}

std::vector<std::string> LogCapture::warnings() const {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  for (const Line& line : lines_) {
    // QtInfoMsg sorts after QtCriticalMsg in the enum, so the levels are named.
    if (line.type == QtWarningMsg || line.type == QtCriticalMsg || line.type == QtFatalMsg) {
      texts.push_back(line.text);
    }
  }
  return texts;
}

bool LogCapture::contains(const std::string& text) const {
  const std::lock_guard lock(mutex_);
  // A substring match, so a fragment of a line is enough.
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const Line& line) { return line.text.find(text) != std::string::npos; });
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
  LogCapture* capture = active.load();
  // A message that arrives after the pointer is cleared is dropped, not passed to the earlier
  // handler.
  if (capture == nullptr) return;
  const std::lock_guard lock(capture->mutex_);
  capture->lines_.push_back({type, message.toStdString()});
}

}  // namespace testing_support
