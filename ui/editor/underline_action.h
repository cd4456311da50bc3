#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QString>

namespace ui::editor::detail {

// The editor's text action: an optional accent glyph, the label, and an underline that turns
// accent while highlighted or under the pointer. Compact actions are a little smaller and
// turn their label accent under the pointer. Without `onTap` it is inert (shown, not
// pressable). The accessible name is the label.
class UnderlineAction : public QAbstractButton {
 public:
  UnderlineAction(const QString& label, QWidget* parent = nullptr);

  void setLabel(const QString& label);
  void setGlyph(std::optional<QString> glyph);
  void setHighlighted(bool highlighted);
  void setCompact(bool compact);
  // Empty for an inert action.
  void setOnTap(std::function<void()> onTap);

  bool highlighted() const { return highlighted_; }
  bool compact() const { return compact_; }
  bool inert() const { return !onTap_; }
  // The colours it paints with now (for tests).
  QColor labelColour() const;
  QColor underlineColour() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QFont labelFont() const;
  QFont glyphFont() const;
  bool hovered() const;

  std::optional<QString> glyph_;
  bool highlighted_ = false;
  bool compact_ = false;
  std::function<void()> onTap_;
};

}  // namespace ui::editor::detail
