#pragma once

#include <string>

#include <QTemporaryDir>

#include "support/environment_variable.h"

// Environment for store tests: HOME pointing at a fresh folder and no XDG folders of the
// person running the tests, so every file of the program lands below that home; put back
// as it was when the object ends.
namespace testing_support {

class TemporaryHome {
 public:
  TemporaryHome() : home_("HOME", folder_.path().toStdString().c_str()) {}

  std::string path() const { return folder_.path().toStdString(); }
  // Where the program keeps its files below this home.
  std::string configFolder() const { return path() + "/.config/brevanta"; }
  std::string recordingsFolder() const { return path() + "/Videos/Brevanta"; }

 private:
  QTemporaryDir folder_;
  EnvironmentVariable home_;
  EnvironmentVariable config_{"XDG_CONFIG_HOME", nullptr};
  EnvironmentVariable runtime_{"XDG_RUNTIME_DIR", nullptr};
};

}  // namespace testing_support
