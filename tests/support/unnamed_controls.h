#pragma once

#include <string>
#include <vector>

class QWidget;

namespace testing_support {

// Each shown control a person operates under `root` (buttons, toggles, fields, tabs, list
// items) whose accessible interface has no name, told by its role and the named control
// before it: what a screen reader would announce as a bare "button".
std::vector<std::string> unnamedControls(QWidget& root);

}  // namespace testing_support
