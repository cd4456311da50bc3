#include "ui/app/navigation.h"

namespace ui {

Navigation::Navigation(core::AppCore& app, Navigator& navigator)
    : app_(app), navigator_(navigator) {}

}  // namespace ui
