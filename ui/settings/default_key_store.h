#pragma once

#include "services/ai_key_store.h"

namespace ui::settings::detail {

// The settings screen's key store unless it is given another: each operation goes to the
// program's one key store (services::brevantaKeyStore), made on first use.
class DefaultKeyStoreMarker final : public services::AiKeyStore {
 public:
  QCoro::Task<std::optional<std::string>> read() override;
  QCoro::Task<void> write(std::string key) override;
  QCoro::Task<void> clear() override;
};

// The one constant marker, which lives as long as the program.
services::AiKeyStore& defaultKeyStoreMarker();

}  // namespace ui::settings::detail
