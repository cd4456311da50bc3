#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/change_notifier.h"

// The four recording preferences, kept in "prefs.json" in the user's application-support
// folder. Main thread only; reading and writing are synchronous.
namespace core {

inline constexpr std::int64_t kDefaultMaxEdge = 1920;
inline constexpr std::int64_t kDefaultFps = 30;

class PrefsStore : public base::ChangeNotifier {
 public:
  // base::preferencesFile(), read now. Never fails: an unreadable or malformed file keeps the defaults of the keys from
  // the first bad one on.
  PrefsStore();
  // The same over another file.
  explicit PrefsStore(std::filesystem::path file);

  // Each stores the value, writes the whole file (replacing it atomically) and then notifies.
  // A failure to create the folder or write the file (base::FileError) reaches the caller
  // with the new value already in memory, the file as it was and nobody notified. No value
  // is checked or clamped.
  void setMaxEdge(std::int64_t value);
  void setFps(std::int64_t value);
  void setCleanDesktop(bool value);
  void setMicDeviceId(std::optional<std::string> value);

  // In memory only, for the control socket's "record.start": not saved, nobody notified.
  // The value holds until the program ends or the setting is changed through its setter.
  void overrideCleanDesktop(bool value) { cleanDesktop_ = value; }
  void overrideMicDeviceId(std::optional<std::string> value) { micDeviceId_ = std::move(value); }

  const std::filesystem::path& file() const { return file_; }
  // Longest edge of the recorded video, in pixels.
  std::int64_t maxEdge() const { return maxEdge_; }
  // Frames per second of recordings.
  std::int64_t fps() const { return fps_; }
  // Hide the desktop behind a plain backdrop while recording.
  bool cleanDesktop() const { return cleanDesktop_; }
  // The chosen microphone's unique id; nothing for the system default.
  const std::optional<std::string>& micDeviceId() const { return micDeviceId_; }

 private:
  void read();
  void save();

  std::filesystem::path file_;
  std::int64_t maxEdge_ = kDefaultMaxEdge;
  std::int64_t fps_ = kDefaultFps;
  bool cleanDesktop_ = false;
  std::optional<std::string> micDeviceId_;
};

}  // namespace core
