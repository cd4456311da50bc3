/*
 * Keeps the OAuth client that sign-in presents in client_, and resolveClient recomputes it after
 * construction, after load, after every write and after forgetOwnClient, so the getters always
 * return the resolved pair. The user's own client lives in own_ and ownInUse_. load fills them
 * from the JSON file. writeOwnClient replaces them, and both saving and the in-use switch go
 * through it. Environment fields override field by field, while the saved or built-in client is
 * chosen as a whole.
 */
#include "services/drive_config.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "base/json_fields.h"
#include "base/user_folders.h"

namespace services {

DriveConfig::DriveConfig()
    : DriveConfig(base::driveConfigFile(), GoogleClient::builtIn(), environmentGoogleClient()) {}

DriveConfig::DriveConfig(std::filesystem::path path, GoogleClient builtIn,
                         GoogleClient environment)
    : path_(std::move(path)),
      builtIn_(std::move(builtIn)),
      environment_(std::move(environment)) {
  // Resolving here makes clientId() meaningful before load(), from the built-in and environment
  // fields alone.
  resolveClient();
}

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
    own_.id = base::json_fields::optionalString(json, "clientId").value_or("");
    own_.secret = base::json_fields::optionalString(json, "clientSecret").value_or("");
    const auto inUse = json.find("inUse");
    // Only an explicit JSON false sets the client aside. A missing member, true or any other value
    // leaves it in use.
    ownInUse_ = inUse == json.end() || *inUse != false;
  } catch (const base::TypeError&) {
    // A member of another type ends the reading; what came before it stays.
  }
  resolveClient();
  return *this;
}

void DriveConfig::saveOwnClient(const GoogleClient& client) { writeOwnClient(client, true); }

void DriveConfig::setOwnClientInUse(bool inUse) {
  if (!ownClient()) throw base::StateError("No own Drive client is saved.");
  writeOwnClient(own_, inUse);
}

void DriveConfig::writeOwnClient(const GoogleClient& client, bool inUse) {
  base::createPrivateFolder(path_.parent_path());
  base::Json json = base::Json::object();
  json["clientId"] = client.id;
  json["clientSecret"] = client.secret;
  // Only a client set aside says so, so a file in use keeps its two members.
  if (!inUse) json["inUse"] = false;
  // The file is written before own_, ownInUse_ and client_ change, so a failed write throws with
  // memory left as it was.
  base::writeFileAtomically(path_, base::writeJson(json, base::JsonStyle::compact),
                            base::FileMode::ownerOnly);
  own_ = client;
  ownInUse_ = inUse;
  resolveClient();
}

void DriveConfig::forgetOwnClient() {
  if (base::fileExists(path_)) {
    std::error_code error;
    std::filesystem::remove(path_, error);
    if (error) throw base::FileError("Cannot delete file", path_.string(), error.value());
  }
  // Restores the state of a config that never loaded a file: no own client, flagged in use.
  own_ = GoogleClient();
  ownInUse_ = true;
  resolveClient();
}

std::optional<GoogleClient> DriveConfig::ownClient() const {
  if (own_.id.empty()) return std::nullopt;
  return own_;
}

bool DriveConfig::ownClientInUse() const {
  // Example: a saved client with ownInUse_ false and a built-in id gives false. Without a built-in
  // id, the same saved client counts as in use.
  return ownClient().has_value() && (ownInUse_ || !hasBuiltInClient());
}

void DriveConfig::resolveClient() {
  // An own client replaces the built-in one as a pair: its id belongs with its secret.
  const GoogleClient& saved = ownClientInUse() ? own_ : builtIn_;
  // Works field by field: an environment that sets only the id pairs it with the saved or built-in
  // secret.
  client_.id = environment_.id.empty() ? saved.id : environment_.id;
  client_.secret = environment_.secret.empty() ? saved.secret : environment_.secret;
}

}  // namespace services
