#pragma once

#include <QAbstractButton>

#include "ui/kit/material_icon.h"

namespace ui {

enum class IconButtonVariant {
  standard,  // the muted glyph alone; primary when selected
  outlined,  // inside a 1-pixel outline; inverse colours when selected
};

// A stadium-shaped icon button painted by the current theme: a 19 px glyph in the muted
// colour with 8 px around it, at least 40 px square, both as the density adjusts them (at
// the compact density 35 × 32 px); hover and press layers, and a selected state for toggles
// (checkable).
class ThemedIconButton : public QAbstractButton {
 public:
  ThemedIconButton(MaterialIcon icon, IconButtonVariant variant = IconButtonVariant::standard,
                   QWidget* parent = nullptr);

  void setGlyph(MaterialIcon icon);
  MaterialIcon glyph() const { return icon_; }
  // 0 means the theme's icon size.
  void setGlyphSize(qreal size);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  QColor contentColour() const;
  QColor containerColour() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  qreal effectiveGlyphSize() const;

  MaterialIcon icon_;
  IconButtonVariant variant_;
  qreal glyphSize_ = 0;
};

}  // namespace ui
