#pragma once

#include <QString>

#include "ui/kit/text_style.h"
#include "ui/kit/tokens.h"

class QLabel;
class QWidget;

namespace ui {

// A step of the installed theme's type scale in its on-surface colour, asked for anew.
TextStyleOf typeScaleStyle(TypeScale::Style TypeScale::*step);

// Gives `label` the style's font and colour (its window text colour), once.
void applyTextStyle(QLabel& label, const TextStyle& style);

// Gives `label` the style now and again after every change of theme.
void followTextStyle(QLabel& label, TextStyleOf style);

// A label of plain text in `style`, which it follows through changes of theme: texts from
// outside (titles, file names, errors) are never read as markup.
QLabel* styledLabel(const QString& text, TextStyleOf style, QWidget* parent = nullptr);

}  // namespace ui
