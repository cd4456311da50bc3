#pragma once

#include <functional>
#include <optional>

#include <QLabel>
#include <QString>

#include "ui/kit/text_style.h"

class QPainter;
class QTextLayout;

namespace ui {

// Lays `layout`'s text out in lines at most `width` wide, wrapped at word boundaries (a word
// longer than the width is broken), one below the other from y = 0. With `lineHeight` (in
// logical pixels) every line box is that tall and the glyphs sit in it in proportion to the
// font's ascent and descent; otherwise the font's own line spacing is used. Gives the height
// of all lines. The layout's font and text must be set.
qreal layOutParagraph(QTextLayout& layout, qreal width, std::optional<qreal> lineHeight);

// The line height that a text style asks for, in logical pixels, or nothing for the font's own.
std::optional<qreal> lineHeightOf(const TextStyle& style);

// Static plain text in a text style of the current theme, wrapped to the width it is given
// and laid out with the style's line height. The style is asked for at every layout and
// paint, so the text follows a change of theme. Texts from outside are never read as markup.
// Screen readers read it as static text.
class Paragraph final : public QLabel {
 public:
  using StyleOf = TextStyleOf;

  Paragraph(const QString& text, StyleOf style, QWidget* parent = nullptr);

  void setStyle(StyleOf style);
  TextStyle style() const { return style_(); }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // As wide as the longest line needs without wrapping.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  StyleOf style_;
};

}  // namespace ui
