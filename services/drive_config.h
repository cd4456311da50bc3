#pragma once

#include <filesystem>
#include <string>

#include "services/google_endpoints.h"

// The Drive sign-in's OAuth client settings.
namespace services {

// Requests always present the program's client (`clientId`, `clientSecret`); the optional
// file "drive_config.json" is read, but its values reach no request. Main thread only.
class DriveConfig {
 public:
  // base::driveConfigFile(), as it is now, and the program's client setting.
  DriveConfig();
  DriveConfig(std::filesystem::path path, GoogleClient client);

  // When the file exists, reads its "clientId" and "clientSecret" (strings; empty when
  // absent). A failure (unreadable file, bad JSON, other types) ends the reading where it
  // occurs and is not reported. Gives this config, so construction and loading read as one
  // expression.
  DriveConfig& load();

  // The client that every request presents.
  const std::string& clientId() const { return client_.id; }
  const std::string& clientSecret() const { return client_.secret; }
  // The values read from the file (empty until loaded).
  const std::string& fileClientId() const { return fileClientId_; }
  const std::string& fileClientSecret() const { return fileClientSecret_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  GoogleClient client_;
  std::string fileClientId_;
  std::string fileClientSecret_;
};

}  // namespace services
