#pragma once

#include <functional>
#include <map>
#include <string>

class QWidget;

namespace engine {

// The host registers view factories by type; the application asks for a view by type and
// places the widget in its own layout. Main thread only.
class PlatformViewRegistry {
 public:
  // Makes a new view owned by `parent` (Qt parent ownership).
  using Factory = std::function<QWidget*(QWidget* parent)>;

  void registerViewFactory(const std::string& type, Factory factory);
  // A new view of `type`, or nullptr when no factory has that type.
  QWidget* createView(const std::string& type, QWidget* parent) const;

 private:
  std::map<std::string, Factory> factories_;
};

}  // namespace engine
