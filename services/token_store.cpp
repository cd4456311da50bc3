/*
 * Reads and writes the token file as one JSON object. Loading parses the whole file, then copies
 * access, refresh and expiry into the caller's struct one at a time, stopping at the first member
 * that fails. Saving creates the private parent folder, builds the object in the same member order
 * and hands it to an owner-only atomic write. Removing deletes the file and turns a filesystem
 * error into base::FileError. The path is fixed per instance, so every call works on the same
 * file.
 */
#include "services/token_store.h"

#include <cstdint>
#include <system_error>

#include "base/errors.h"
#include "base/files.h"
#include "base/json.h"
#include "base/json_fields.h"
#include "base/user_folders.h"

namespace services {

namespace {

// The range of instants the file's writer could represent (±100,000,000 days); anything
// beyond it is a corrupt file.
constexpr std::int64_t kMaxExpiryMs = 8'640'000'000'000'000;

// An absent or null expiry becomes 0, the epoch, and an integer within ±kMaxExpiryMs is kept as it
// is. A non-integer such as 1.5 or "x", or 8'640'000'000'000'001, returns false and leaves `into`
// untouched.
bool takeExpiry(const base::Json& object, TokenExpiry& into) {
  const auto found = object.find("expiry");
  std::int64_t milliseconds = 0;
  if (found != object.end() && !found->is_null()) {
    if (!found->is_number_integer()) return false;
    milliseconds = found->get<std::int64_t>();
    if (milliseconds > kMaxExpiryMs || milliseconds < -kMaxExpiryMs) return false;
  }
  into = TokenExpiry(std::chrono::milliseconds(milliseconds));
  return true;
}

// An absent token is written as JSON null rather than dropped, so a saved file always has all
// three members.
base::Json tokenOrNull(const std::optional<std::string>& token) {
  return token ? base::Json(*token) : base::Json(nullptr);
}

}  // namespace

TokenStore::TokenStore() : TokenStore(base::driveTokenFile()) {}

TokenStore::TokenStore(std::filesystem::path path) : path_(std::move(path)) {}

void TokenStore::loadInto(GoogleTokens& tokens) const {
  // A missing file is no error: the tokens stay as the caller set them.
  if (!base::fileExists(path_)) return;
  base::Json json;
  try {
    json = base::parseJson(base::readFile(path_));
  } catch (const base::Failure&) {
    return;  // an unreadable file holds no tokens
  }
  // Valid JSON that is not an object, such as an array, leaves every token untouched.
  if (!json.is_object()) return;
  try {
    tokens.access = base::json_fields::optionalString(json, "access");
    tokens.refresh = base::json_fields::optionalString(json, "refresh");
  } catch (const base::TypeError&) {
    return;  // a member of another type ends the reading; what came before it stays
  }
  // The result is ignored. A bad expiry leaves tokens.expiry as it was, while access and refresh
  // have already been taken.
  takeExpiry(json, tokens.expiry);
}

void TokenStore::save(const GoogleTokens& tokens) const {
  base::createPrivateFolder(path_.parent_path());
  base::Json json = base::Json::object();
  json["access"] = tokenOrNull(tokens.access);
  json["refresh"] = tokenOrNull(tokens.refresh);
  // The raw count of milliseconds since the epoch, the same unit that takeExpiry reads back.
  json["expiry"] = tokens.expiry.time_since_epoch().count();
  base::writeFileAtomically(path_, base::writeJson(json, base::JsonStyle::compact),
                            base::FileMode::ownerOnly);
}

void TokenStore::remove() const {
  if (!base::fileExists(path_)) return;
  std::error_code error;
  std::filesystem::remove(path_, error);
  // error.value() is the system's error number, carried into the exception.
  if (error) throw base::FileError("Cannot delete file", path_.string(), error.value());
}

}  // namespace services
