#pragma once

#include <stdexcept>
#include <vector>

#include <QObject>

namespace testing_support {

// The descendants of `parent` of type T, depth first in creation order. Unlike
// QObject::findChildren, it tells apart widget classes without a Q_OBJECT of their own.
template <typename T>
std::vector<T*> childrenOf(const QObject& parent) {
  std::vector<T*> found;
  for (QObject* child : parent.findChildren<QObject*>()) {
    if (auto* match = dynamic_cast<T*>(child)) found.push_back(match);
  }
  return found;
}

// The first of them; fails the test when there is none.
template <typename T>
T& childOf(const QObject& parent) {
  const std::vector<T*> found = childrenOf<T>(parent);
  if (found.empty()) throw std::logic_error("no such child");
  return *found.front();
}

}  // namespace testing_support
