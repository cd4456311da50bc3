#pragma once

#include <string>
#include <vector>

#include <QtMessageHandler>

namespace testing_support {

// Collects every line written through Qt's message handler (base::debugLog included) while
// it lives; main thread only, one at a time.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  // Whether some line contains `text`.
  bool contains(const std::string& text) const;

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

  std::vector<std::string> lines_;
  QtMessageHandler previous_;
};

}  // namespace testing_support
