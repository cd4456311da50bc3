#include "log_capture.h"

#include <algorithm>
#include <cassert>

#include <QString>

namespace testing_support {

namespace {
LogCapture* active = nullptr;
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

bool LogCapture::contains(const std::string& text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

void LogCapture::handle(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (active != nullptr) active->lines_.push_back(message.toStdString());
}

}  // namespace testing_support
