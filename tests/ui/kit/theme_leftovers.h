#pragma once

#include <string>
#include <vector>

#include "ui/kit/tokens.h"

class QWidget;

namespace testing_support {

// Installs the theme of `brightness` for the scope, then the light one again (the one every
// test starts from).
class ThemeScope {
 public:
  explicit ThemeScope(ui::Brightness brightness);
  ~ThemeScope();
  ThemeScope(const ThemeScope&) = delete;
  ThemeScope& operator=(const ThemeScope&) = delete;
};

// What under `root` still shows a colour that only the theme of `before` has, after another
// theme was installed: labels by their text colour, widgets by their style sheet. Each is
// told by its class and text.
std::vector<std::string> themeLeftovers(const QWidget& root, ui::Brightness before);

}  // namespace testing_support
