#pragma once

#include <initializer_list>

#include "ui/kit/text_style.h"

class QLabel;
class QString;
class QWidget;

// The building blocks of the settings screen's column.
namespace ui::settings::detail {

// A group: its title in upper case (the small label style, letter spacing 1.1, outline
// colour), 8 px, then `contents` aligned to the start edge; 22 px of space below.
QWidget* group(const QString& title, std::initializer_list<QWidget*> contents);

// A row: `label` filling the free width, then `control`, centred vertically; 4 px of padding
// above and below. The control is named after the label for screen readers.
QWidget* row(const QString& label, QWidget* control);

// The footnotes' style: the small body style in the outline colour, of the installed theme.
TextStyle footnoteStyle();

// A footnote in the footnotes' style, `spaceAbove` px below what precedes it.
QWidget* footnote(const QString& text, int spaceAbove);

// A plain-text label in the theme's body style.
QLabel* bodyLabel(const QString& text);

}  // namespace ui::settings::detail
