#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace ui {

struct TextStyle;

// Gives `label` the style's font and colour (its window text colour).
void applyTextStyle(QLabel& label, const TextStyle& style);

// A label of plain text in `style`: texts from outside (titles, file names, errors) are
// never read as markup.
QLabel* styledLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr);

}  // namespace ui
