/*
 * Computes the program's file locations anew at each call: home from HOME or the user database,
 * the recordings folder from Qt's movies location, the configuration folder from XDG_CONFIG_HOME
 * or home/.config, and the control socket from XDG_RUNTIME_DIR or the configuration folder. Each
 * named file is a fixed name joined to configFolder().
 */
#include "base/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include <QFile>
#include <QStandardPaths>

namespace base {

namespace {

constexpr const char* kFolderName = "brevanta";
constexpr const char* kRecordingsName = "Brevanta";

bool homeIsSet() {
  const char* home = std::getenv("HOME");
  return home != nullptr && *home != '\0';
}

// An XDG base folder from the environment; unset, empty and relative values count as unset.
std::optional<std::filesystem::path> xdgFolder(const char* variable) {
  const char* value = std::getenv(variable);
  // Only absolute values count, so XDG_CONFIG_HOME=cfg is ignored and home/.config is used.
  if (value == nullptr || *value != '/') return std::nullopt;
  return value;
}

}  // namespace

std::filesystem::path homeDirectory() {
  if (homeIsSet()) return std::getenv("HOME");
  // getpwuid_r needs caller storage for the entry's strings; a failed lookup, no entry or an empty
  // folder falls through to ".".
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      *found->pw_dir != '\0') {
    return found->pw_dir;
  }
  return ".";
}

std::filesystem::path recordingsFolder() {
  // Qt would read "/" in place of an unset HOME.
  if (!homeIsSet()) return homeDirectory() / "Videos" / kRecordingsName;
  const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
  // encodeName turns Qt's string back into the file system's byte encoding.
  return std::filesystem::path(QFile::encodeName(videos).toStdString()) / kRecordingsName;
}

std::filesystem::path configFolder() {
  return xdgFolder("XDG_CONFIG_HOME").value_or(homeDirectory() / ".config") / kFolderName;
}

std::filesystem::path preferencesFile() { return configFolder() / "prefs.json"; }
std::filesystem::path aiKeyFile() { return configFolder() / "anthropic.key"; }
std::filesystem::path driveTokenFile() { return configFolder() / "drive_token.json"; }
std::filesystem::path driveConfigFile() { return configFolder() / "drive_config.json"; }

std::filesystem::path controlSocketFile() {
  const std::optional<std::filesystem::path> runtime = xdgFolder("XDG_RUNTIME_DIR");
  return (runtime ? *runtime / kFolderName : configFolder()) / "control.sock";
}

}  // namespace base
