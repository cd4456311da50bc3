#include "services/drive_config.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "base/json_fields.h"
#include "base/user_folders.h"

namespace services {

DriveConfig::DriveConfig() : DriveConfig(base::driveConfigFile(), googleClient()) {}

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
  try {
    fileClientId_ = base::json_fields::optionalString(json, "clientId").value_or("");
    fileClientSecret_ = base::json_fields::optionalString(json, "clientSecret").value_or("");
  } catch (const base::TypeError&) {
    // A member of another type ends the reading; what came before it stays.
  }
  return *this;
}

}  // namespace services
