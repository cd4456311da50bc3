#pragma once

#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

#include <QTemporaryDir>

// Environment for store tests: HOME pointing at a fresh folder, and optionally a fixed
// time zone, both put back as they were when the object ends.
namespace testing_support {

class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    set(value);
  }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;
  ~EnvironmentVariable() { set(old_ ? old_->c_str() : nullptr); }

 private:
  void set(const char* value) {
    if (value != nullptr) {
      ::setenv(name_.c_str(), value, 1);
    } else {
      ::unsetenv(name_.c_str());
    }
    ::tzset();
  }

  std::string name_;
  std::optional<std::string> old_;
};

class TemporaryHome {
 public:
  TemporaryHome() : home_("HOME", folder_.path().toStdString().c_str()) {}

  std::string path() const { return folder_.path().toStdString(); }

 private:
  QTemporaryDir folder_;
  EnvironmentVariable home_;
};

}  // namespace testing_support
