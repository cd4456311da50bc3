#pragma once

#include <vector>

#include <QObject>

namespace testing_support {

// The descendants of `parent` of type T, depth first in creation order. Unlike
// QObject::findChildren, it tells apart widget classes without a meta-object of their own.
template <typename T>
std::vector<T*> childrenOf(const QObject& parent) {
  std::vector<T*> found;
  for (QObject* child : parent.findChildren<QObject*>()) {
    if (auto* match = dynamic_cast<T*>(child)) found.push_back(match);
  }
  return found;
}

// The first of them, or nullptr when there is none.
template <typename T>
T* childOf(const QObject& parent) {
  const std::vector<T*> found = childrenOf<T>(parent);
  return found.empty() ? nullptr : found.front();
}

}  // namespace testing_support
