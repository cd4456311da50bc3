#pragma once

#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

namespace testing_support {

// Sets (or, for a null value, unsets) one environment variable and puts it back as it was
// when the object ends.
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
    ::tzset();  // TZ takes effect at once
  }

  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace testing_support
