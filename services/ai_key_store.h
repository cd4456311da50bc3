#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

// Where the user's own key for the AI provider is kept. The key is never logged or shown.
namespace services {

// Main thread only.
class AiKeyStore {
 public:
  virtual ~AiKeyStore() = default;

  // The stored key, or none when there is none.
  virtual QCoro::Task<std::optional<std::string>> read() = 0;
  // Replaces the stored key with `key`.
  virtual QCoro::Task<void> write(std::string key) = 0;
  // Removes the stored key; nothing happens when there is none.
  virtual QCoro::Task<void> clear() = 0;
};

// The key in one private file, as UTF-8 text without a line end. Its operations do their
// file work synchronously and throw base::FileError on failure.
class FileAiKeyStore final : public AiKeyStore {
 public:
  // base::aiKeyFile(), as it is now.
  FileAiKeyStore();
  explicit FileAiKeyStore(std::filesystem::path path);

  // The file's text trimmed; none when the file is missing or holds only white space.
  QCoro::Task<std::optional<std::string>> read() override;
  // Creates the folders, then writes `key` trimmed. The file is owner-only (0600) from
  // the moment it exists and is replaced whole, never left half-written.
  QCoro::Task<void> write(std::string key) override;
  // Deletes the file when it exists.
  QCoro::Task<void> clear() override;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;  // fixed at construction
};

// The program's one key store, made on first use and kept for the program's life.
AiKeyStore& brevantaKeyStore();

}  // namespace services
