/*
 * Keeps a mutex-guarded set of normalised take paths without their extension. claim inserts a key,
 * and a Claim's destructor erases it through a shared owner that keeps the set alive.
 */
#include "host/recorder/take_claims.h"

namespace host {

TakeClaims::Claim::~Claim() {
  // A moved-from claim has no owner and releases nothing.
  if (owner_) owner_->release(key_);
}

std::shared_ptr<TakeClaims> TakeClaims::create() {
  return std::shared_ptr<TakeClaims>(new TakeClaims());
}

std::optional<TakeClaims::Claim> TakeClaims::claim(const std::filesystem::path& take) {
  // The parts are named after the take without its extension.
  std::filesystem::path key = take.lexically_normal();
  // a/./take.mp4 and a/take.mkv both become a/take, so they collide.
  key.replace_extension();
  std::lock_guard lock(mutex_);
  if (!claimed_.insert(key).second) return std::nullopt;
  return Claim(shared_from_this(), std::move(key));
}

void TakeClaims::release(const std::filesystem::path& key) {
  std::lock_guard lock(mutex_);
  claimed_.erase(key);
}

}  // namespace host
