#include "engine/platform_views.h"

namespace engine {

// A second factory for a type replaces the first, as a second registration of a view type
// is a restart of the host's view code, never a second kind of view.
void PlatformViewRegistry::registerViewFactory(const std::string& type, Factory factory) {
  factories_.insert_or_assign(type, std::move(factory));
}

QWidget* PlatformViewRegistry::createView(const std::string& type, QWidget* parent) const {
  auto found = factories_.find(type);
  if (found == factories_.end() || !found->second) return nullptr;
  return found->second(parent);
}

}  // namespace engine
