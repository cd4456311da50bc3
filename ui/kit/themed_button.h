#pragma once

#include <optional>

#include <QAbstractButton>

#include "ui/kit/material_icon.h"

namespace ui {

struct BrevantaTheme;
struct ButtonStyle;

enum class ButtonVariant {
  text,      // primary text, no container
  outlined,  // primary text inside a 1-pixel line
  filled,    // on-primary text on the primary colour
  tonal,     // on-secondary-container text on the secondary container
};

// A push button painted by the current theme's metrics: 12.5 px text, 13 × 7 px padding and
// a 30 px minimum height as the density adjusts them (22 px high at the compact density),
// radius 8, with hover and press layers. An optional leading glyph sits 8 px before the label.
class ThemedButton : public QAbstractButton {
 public:
  ThemedButton(ButtonVariant variant, const QString& text, QWidget* parent = nullptr);

  void setVariant(ButtonVariant variant);
  ButtonVariant variant() const { return variant_; }
  void setLeadingIcon(std::optional<MaterialIcon> icon, qreal size = 16);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // The colours the button paints with in its current state (for tests and screenshots).
  QColor containerColour() const;
  QColor contentColour() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  const ButtonStyle& metrics() const;
  QFont labelFont() const;

  ButtonVariant variant_;
  std::optional<MaterialIcon> leadingIcon_;
  qreal leadingIconSize_ = 16;
};

}  // namespace ui
