#pragma once

#include <QAbstractButton>

#include "ui/kit/material_icon.h"

class QLabel;

namespace ui {
class ProgressSpinner;
}

namespace ui::handoff::detail {

// One way to hand the cut off: a card with an icon (26 px; primary when enabled, outline
// otherwise), the title (14 px, weight 600), where it goes (12 px, weight 600) and the
// detail (12 px, on-surface-variant). A card with an action is a button named after its
// title: enabled unless busy, and while busy it shows a spinner. A card without an action
// is never enabled and never busy-looking.
class HandoffCard final : public QAbstractButton {
 public:
  HandoffCard(MaterialIcon icon, const QString& title, const QString& where,
              const QString& detail, bool hasAction, QWidget* parent = nullptr);

  void setBusy(bool busy);
  bool busy() const { return busy_; }
  bool spinning() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void buildLayout(MaterialIcon icon, const QString& title, const QString& where,
                   const QString& detail);
  void sync();
  // The icon in the primary colour while the card can be pressed, else in the outline one.
  void colourIcon();

  bool hasAction_;
  bool busy_ = false;
  IconGlyph* icon_{};
  ProgressSpinner* spinner_{};
};

}  // namespace ui::handoff::detail
