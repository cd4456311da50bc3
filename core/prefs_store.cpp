#include "core/prefs_store.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "base/strings.h"
#include "base/user_folders.h"

namespace core {

namespace {

// Takes the value of `key` when it has the wanted type; a missing key or null keeps the
// default. Any other value ends the reading, so later keys keep their defaults too.
// Returns false when reading must stop.
template <typename T, typename Target>
bool take(const base::Json& object, const char* key, bool (base::Json::*isWanted)() const,
          Target& target) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return true;
  if (!((*found).*isWanted)()) return false;
  target = found->get<T>();
  return true;
}

}  // namespace

PrefsStore::PrefsStore() : PrefsStore(base::preferencesFile()) {}

PrefsStore::PrefsStore(std::filesystem::path file) : file_(std::move(file)) { read(); }

void PrefsStore::read() {
  if (!base::fileExists(file_)) return;
  base::Json json;
  try {
    const std::string text = base::readFile(file_);
    if (!base::isValidUtf8(text)) return;
    json = base::parseJson(text);
  } catch (const base::Failure&) {
    return;  // an unreadable or malformed file leaves every default
  }
  if (!json.is_object()) return;
  if (!take<std::int64_t>(json, "maxEdge", &base::Json::is_number_integer, maxEdge_)) return;
  if (!take<std::int64_t>(json, "fps", &base::Json::is_number_integer, fps_)) return;
  if (!take<bool>(json, "cleanDesktop", &base::Json::is_boolean, cleanDesktop_)) return;
  take<std::string>(json, "micDeviceId", &base::Json::is_string, micDeviceId_);
}

void PrefsStore::save() {
  const std::filesystem::path folder = file_.parent_path();
  if (!folder.empty()) base::createPrivateFolder(folder);
  base::Json json = base::Json::object();
  json["maxEdge"] = maxEdge_;
  json["fps"] = fps_;
  json["cleanDesktop"] = cleanDesktop_;
  if (micDeviceId_) json["micDeviceId"] = *micDeviceId_;
  base::writeFileAtomically(file_, base::writeJson(json, base::JsonStyle::pretty));
  notifyListeners();
}

void PrefsStore::setMaxEdge(std::int64_t value) {
  maxEdge_ = value;
  save();
}

void PrefsStore::setFps(std::int64_t value) {
  fps_ = value;
  save();
}

void PrefsStore::setCleanDesktop(bool value) {
  cleanDesktop_ = value;
  save();
}

void PrefsStore::setMicDeviceId(std::optional<std::string> value) {
  micDeviceId_ = std::move(value);
  save();
}

}  // namespace core
