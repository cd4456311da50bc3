#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "services/google_endpoints.h"

// The Drive sign-in's OAuth client settings.
namespace services {

// The client that sign-in presents, strongest first: each field the environment sets, then
// the user's own client saved in "drive_config.json" (from the settings screen) while it is
// in use, then the program's built-in client. A saved client that is set aside stays in the
// file; without a built-in client it is always in use. The file is owner-only, since it
// holds a client secret. Main thread only.
class DriveConfig {
 public:
  // base::driveConfigFile(), as it is now, the built-in client and the environment's.
  DriveConfig();
  // `environment`: the fields set from outside; an empty field is unset.
  DriveConfig(std::filesystem::path path, GoogleClient builtIn, GoogleClient environment = {});

  // When the file exists, reads its "clientId" and "clientSecret" (strings; empty when
  // absent) and "inUse" (false sets the client aside; anything else leaves it in use). A
  // failure (unreadable file, bad JSON, other types) ends the reading where it occurs and is
  // not reported. Gives this config, so construction and loading read as one expression.
  DriveConfig& load();
  // Keeps `client` as the user's own, in use: writes the file whole, owner-only (0600) from
  // the moment it exists, and presents it from now on. Throws base::FileError.
  void saveOwnClient(const GoogleClient& client);
  // Puts the saved own client back in use, or sets it aside for the built-in one, keeping it
  // in the file either way; nothing changes when the file cannot be written. Throws
  // base::FileError, and base::StateError when no own client is saved.
  void setOwnClientInUse(bool inUse);
  // Deletes the file, so the built-in client is presented again. Throws base::FileError.
  void forgetOwnClient();

  // The client that every request presents.
  const std::string& clientId() const { return client_.id; }
  const std::string& clientSecret() const { return client_.secret; }
  // The user's own client as read or saved, when it has an id, in use or not.
  std::optional<GoogleClient> ownClient() const;
  // Whether sign-in presents the saved own client (rather than the built-in one).
  bool ownClientInUse() const;
  // Whether the program has a client of its own to fall back on.
  bool hasBuiltInClient() const { return !builtIn_.id.empty(); }
  // The values read from the file (empty until loaded).
  const std::string& fileClientId() const { return own_.id; }
  const std::string& fileClientSecret() const { return own_.secret; }
  const std::filesystem::path& path() const { return path_; }

 private:
  void resolveClient();
  void writeOwnClient(const GoogleClient& client, bool inUse);

  std::filesystem::path path_;
  GoogleClient builtIn_;
  GoogleClient environment_;
  GoogleClient own_;
  bool ownInUse_ = true;
  GoogleClient client_;  // what the three above give, strongest first
};

}  // namespace services
