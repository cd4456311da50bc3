#include "screenshots/shots.h"

#include <utility>

namespace screenshots {

namespace {

std::vector<RegisteredShots>& registry() {
  static std::vector<RegisteredShots> shots;
  return shots;
}

}  // namespace

ShotRegistration::ShotRegistration(QString group, ShotMaker make) {
  registry().push_back({std::move(group), std::move(make)});
}

const std::vector<RegisteredShots>& registeredShots() { return registry(); }

}  // namespace screenshots
