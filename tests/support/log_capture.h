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
  // Whether some line contains `text`.
  bool contains(const std::string& text) const;

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

  mutable std::mutex mutex_;
  std::vector<std::string> lines_;  // guarded by mutex_
  QtMessageHandler previous_;
};

}  // namespace testing_support
