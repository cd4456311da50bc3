#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

// The takes whose part files this process is writing or settling, so that a recovery of
// leftover parts never touches the parts of a recording that is still going. Any thread.
namespace host {

class TakeClaims : public std::enable_shared_from_this<TakeClaims> {
 public:
  // Held while the parts of one take are in use; destroying it gives the take up.
  class Claim {
   public:
    Claim(Claim&& other) noexcept = default;
    Claim& operator=(Claim&&) = delete;
    ~Claim();

   private:
    friend class TakeClaims;
    Claim(std::shared_ptr<TakeClaims> owner, std::filesystem::path key)
        : owner_(std::move(owner)), key_(std::move(key)) {}

    std::shared_ptr<TakeClaims> owner_;  // null once moved from
    std::filesystem::path key_;
  };

  static std::shared_ptr<TakeClaims> create();

  // A claim on the parts of the take at `take` (whatever its extension), or nothing while
  // another claim holds them.
  std::optional<Claim> claim(const std::filesystem::path& take);

 private:
  TakeClaims() = default;
  void release(const std::filesystem::path& key);

  // Guarded by mutex_.
  std::mutex mutex_;
  std::set<std::filesystem::path> claimed_;
};

}  // namespace host
