#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "services/google_endpoints.h"

// The Drive sign-in's OAuth client settings.
namespace services {

// The client that sign-in presents, strongest first: each field the environment sets, then
// the user's own client saved in "drive_config.json" (from the settings screen), then the
// program's built-in client. The file is owner-only, since it holds a client secret.
// Main thread only.
class DriveConfig {
 public:
  // base::driveConfigFile(), as it is now, the built-in client and the environment's.
  DriveConfig();
  // `environment`: the fields set from outside; an empty field is unset.
  DriveConfig(std::filesystem::path path, GoogleClient builtIn, GoogleClient environment = {});

  // When the file exists, reads its "clientId" and "clientSecret" (strings; empty when
  // absent). A failure (unreadable file, bad JSON, other types) ends the reading where it
  // occurs and is not reported. Gives this config, so construction and loading read as one
  // expression.
  DriveConfig& load();
  // Keeps `client` as the user's own: writes the file whole, owner-only (0600) from the
  // moment it exists, and presents it from now on. Throws base::FileError.
  void saveOwnClient(const GoogleClient& client);
  // Deletes the file, so the built-in client is presented again. Throws base::FileError.
  void forgetOwnClient();

  // The client that every request presents.
  const std::string& clientId() const { return client_.id; }
  const std::string& clientSecret() const { return client_.secret; }
  // The user's own client as read or saved, when it has an id.
  std::optional<GoogleClient> ownClient() const;
  // The values read from the file (empty until loaded).
  const std::string& fileClientId() const { return own_.id; }
  const std::string& fileClientSecret() const { return own_.secret; }
  const std::filesystem::path& path() const { return path_; }

 private:
  void resolveClient();

  std::filesystem::path path_;
  GoogleClient builtIn_;
  GoogleClient environment_;
  GoogleClient own_;
  GoogleClient client_;  // what the three above give, strongest first
};

}  // namespace services
