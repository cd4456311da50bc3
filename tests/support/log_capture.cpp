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
  assert(active == nullptr);
  active = this;
  previous_ = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture() {
  qInstallMessageHandler(previous_);
  active = nullptr;
}

std::vector<std::string> LogCapture::lines() const {
  const std::lock_guard lock(mutex_);
  return lines_;
}

bool LogCapture::contains(const std::string& text) const {
  const std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

void LogCapture::handle(QtMsgType, const QMessageLogContext&, const QString& message) {
  LogCapture* capture = active.load();
  if (capture == nullptr) return;
  const std::lock_guard lock(capture->mutex_);
  capture->lines_.push_back(message.toStdString());
}

}  // namespace testing_support
