/*
 * Keeps the user's AI key in one owner-only file. read returns the trimmed text or none, write
 * replaces the file atomically, and clear deletes it. The program shares one store, made on first
 * use.
 */
#include "services/ai_key_store.h"

#include <system_error>

#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"
#include "base/user_folders.h"

namespace services {

FileAiKeyStore::FileAiKeyStore() : FileAiKeyStore(base::aiKeyFile()) {}

FileAiKeyStore::FileAiKeyStore(std::filesystem::path path) : path_(std::move(path)) {}

QCoro::Task<std::optional<std::string>> FileAiKeyStore::read() {
  if (!base::fileExists(path_)) co_return std::nullopt;
  const std::string text = base::readFile(path_);
  // Bytes that are not valid UTF-8 throw here instead of being read as no key.
  if (!base::isValidUtf8(text)) {
    throw base::FileError("Failed to decode data using encoding 'utf-8'", path_.string(),
                          "Invalid UTF-8");
  }
  std::string key = base::trim(text);
  if (key.empty()) co_return std::nullopt;
  co_return key;
}

QCoro::Task<void> FileAiKeyStore::write(std::string key) {
  base::createPrivateFolder(path_.parent_path());
  base::writeFileAtomically(path_, base::trim(key), base::FileMode::ownerOnly);
  co_return;
}

QCoro::Task<void> FileAiKeyStore::clear() {
  if (!base::fileExists(path_)) co_return;
  std::error_code error;
  // The error_code overload reports failure without throwing, so the failure is rethrown here as
  // FileError with the system code.
  std::filesystem::remove(path_, error);
  if (error) throw base::FileError("Cannot delete file", path_.string(), error.value());
}

AiKeyStore& brevantaKeyStore() {
  static FileAiKeyStore store;
  return store;
}

}  // namespace services
