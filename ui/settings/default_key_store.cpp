/*
 * Forwards reading, writing and clearing the key to services::brevantaKeyStore and returns its
 * tasks unchanged.
 */
#include "ui/settings/default_key_store.h"

namespace ui::settings::detail {

QCoro::Task<std::optional<std::string>> DefaultKeyStoreMarker::read() {
  return services::brevantaKeyStore().read();
}

QCoro::Task<void> DefaultKeyStoreMarker::write(std::string key) {
  return services::brevantaKeyStore().write(std::move(key));
}

QCoro::Task<void> DefaultKeyStoreMarker::clear() { return services::brevantaKeyStore().clear(); }

services::AiKeyStore& defaultKeyStoreMarker() {
  // A function-local static: built on the first call and kept until the program exits.
  static DefaultKeyStoreMarker marker;
  return marker;
}

}  // namespace ui::settings::detail
