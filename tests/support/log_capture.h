#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <QtMessageHandler>

namespace testing_support {

// Collects every line written through Qt's message handler (base::debugLog included) while
// it lives. Create and destroy it on the main thread, one at a time; lines may come from
// any thread.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  // The lines written as warnings or worse: what a user sees without asking for debug output.
  std::vector<std::string> warnings() const;
  // Whether some line contains `text`.
  bool contains(const std::string& text) const;

 private:
  struct Line {
    QtMsgType type;
    std::string text;
  };

  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

  mutable std::mutex mutex_;
  std::vector<Line> lines_;  // guarded by mutex_
  QtMessageHandler previous_;
};

}  // namespace testing_support
