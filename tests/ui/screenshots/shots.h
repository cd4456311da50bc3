#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QSize>
#include <QString>
#include <QWidget>

namespace ui {
class AppLocalizations;
}

// The pictures of the screenshot tool. Each screen registers its makers in a file of its
// own beside this one (a static `ShotRegistration`); the tool renders every registered
// picture in light and dark, in English, German and Japanese.
namespace screenshots {

// One picture: a widget as a person would see it, at `size` (an empty size lets the
// widget's layout choose its height for its width, or its own size hint).
struct Shot {
  QString name;  // "palette-idle"; the file is "<name>-<language>-<light|dark>.png"
  std::unique_ptr<QWidget> widget;
  QSize size;
};

// Makes the pictures of one screen in the installed theme and catalogue. It may turn the
// event loop until the widgets show what they should (thumbnails arrived, say).
using ShotMaker = std::function<std::vector<Shot>(const ui::AppLocalizations& texts)>;

struct ShotRegistration {
  ShotRegistration(QString group, ShotMaker make);
};

struct RegisteredShots {
  QString group;
  ShotMaker make;
};
const std::vector<RegisteredShots>& registeredShots();

}  // namespace screenshots
