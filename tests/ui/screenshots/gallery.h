#pragma once

#include <memory>

#include <QWidget>

namespace ui {
class AppLocalizations;
}

// A page that shows every shared control and a sample of the catalogue's texts in the current
// theme and the given language, for people to look at.
std::unique_ptr<QWidget> buildGallery(const ui::AppLocalizations& texts);
