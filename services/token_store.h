#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

// The Google tokens of the signed-in user and the private file that keeps them.
namespace services {

// Milliseconds since the Unix epoch, the token file's unit.
using TokenExpiry = std::chrono::sys_time<std::chrono::milliseconds>;

// The tokens are never logged or shown.
struct GoogleTokens {
  std::optional<std::string> access;
  std::optional<std::string> refresh;
  TokenExpiry expiry{};  // the epoch when unknown

  bool operator==(const GoogleTokens&) const = default;
};

// "drive_token.json": one compact JSON object {"access", "refresh", "expiry"} in that
// order; access and refresh are strings or null, expiry is an integer of milliseconds.
// All calls are synchronous; main thread only.
class TokenStore {
 public:
  // base::driveTokenFile(), as it is now.
  TokenStore();
  explicit TokenStore(std::filesystem::path path);

  // When the file exists, takes its "access", then "refresh", then "expiry" (0 when
  // absent) into `tokens`. A failure (unreadable file, bad JSON, a member of another type,
  // an expiry out of range) ends the loading where it occurs: members taken before it keep
  // their new values, the others keep theirs. Nothing is reported.
  void loadInto(GoogleTokens& tokens) const;
  // Creates the folders, then replaces the file whole. The file is owner-only (0600) from
  // the moment it exists. Throws base::FileError.
  void save(const GoogleTokens& tokens) const;
  // Deletes the file when it exists. Throws base::FileError.
  void remove() const;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;  // fixed at construction
};

}  // namespace services
