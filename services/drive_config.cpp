#include "services/drive_config.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "base/user_folders.h"

namespace services {

namespace {

// The member `key` when it is a string, "" when it is absent or null; anything else stops
// the reading.
bool readString(const base::Json& object, const char* key, std::string& into) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) {
    into.clear();
    return true;
  }
  if (!found->is_string()) return false;
  into = found->get<std::string>();
  return true;
}

}  // namespace

DriveConfig::DriveConfig()
    : DriveConfig(base::driveConfigFile(), googleClient()) {}

DriveConfig::DriveConfig(std::filesystem::path path, GoogleClient client)
    : path_(std::move(path)), client_(std::move(client)) {}

DriveConfig& DriveConfig::load() {
  if (!base::fileExists(path_)) return *this;
  base::Json json;
  try {
    json = base::parseJson(base::readFile(path_));
  } catch (const base::Failure&) {
    return *this;  // an unreadable file is no configuration
  }
  if (!json.is_object()) return *this;
  if (readString(json, "clientId", fileClientId_)) {
    readString(json, "clientSecret", fileClientSecret_);
  }
  return *this;
}

}  // namespace services
