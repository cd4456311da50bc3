/*
 * Implements the editor's underlined text action as a button that paints itself. The setters store
 * one part of the look (label, glyph, highlight, compact) and return early when the value is
 * unchanged; otherwise they ask for a relayout when the size can change and a repaint when only
 * colour does. sizeHint measures with the same fonts, padding and gap that paintEvent draws with.
 * Whether the action can be pressed follows setOnTap alone: it starts disabled and is enabled only
 * while a callback is held.
 */
#include "ui/editor/underline_action.h"

#include <cmath>
#include <utility>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/focus_fallback.h"
#include "ui/kit/guarded.h"
#include "ui/kit/tokens.h"

namespace ui::editor::detail {

namespace {

// Space around the glyph and label, used by both sizeHint and paintEvent: 1 px left, 2 px top, 1
// px right and 4 px bottom.
constexpr QMarginsF kPadding{1, 2, 1, 4};
// Gap between glyph and label, counted only when a glyph is set.
constexpr qreal kGlyphGap = 7;
constexpr qreal kGlyphSize = 12;

}  // namespace

UnderlineAction::UnderlineAction(const QString& label, QWidget* parent)
    : QAbstractButton(parent) {
  setText(label);
  setAccessibleName(label);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // With no callback yet the action is inert until setOnTap gives one.
  setEnabled(false);
  // clicked fires only while enabled, and that is only while onTap_ is set; the check still keeps
  // an empty callback from being called.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (onTap_) guarded(onTap_, "action")();
  });
}

void UnderlineAction::setLabel(const QString& label) {
  // A repeated label returns early, so repeated syncs cause no relayout.
  if (label == text()) return;
  setText(label);
  setAccessibleName(label);
  updateGeometry();
  update();
}

void UnderlineAction::setGlyph(std::optional<QString> glyph) {
  if (glyph == glyph_) return;
  glyph_ = std::move(glyph);
  // The width changes because sizeHint adds the glyph's advance plus kGlyphGap.
  updateGeometry();
  update();
}

void UnderlineAction::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  // The highlight only changes the underline colour, so a repaint is enough.
  update();
}

void UnderlineAction::setCompact(bool compact) {
  if (compact == compact_) return;
  compact_ = compact;
  // Compact changes the label font from 12.5 to 12, so the size hint changes too.
  updateGeometry();
  update();
}

void UnderlineAction::setOnTap(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  // An inert action is still drawn as it is, but offers nothing to press or focus. Pressing
  // it may have made it inert; the focus then goes back to where the user came from, not
  // on to the next control, which may lie in another part of the screen.
  if (!onTap_ && hasFocus()) {
    // Focus is moved before setEnabled(false) below; disabling a focused widget would let Qt pass
    // focus on to the next widget in the chain.
    if (QWidget* before = previousInFocusChain(); before != nullptr && before != this) {
      focusControlOrOneBefore(*before);
    }
  }
  // Enabled exactly while a callback is held, so inert() and isEnabled() always agree.
  setEnabled(static_cast<bool>(onTap_));
}

bool UnderlineAction::hovered() const { return underMouse(); }

QColor UnderlineAction::labelColour() const {
  const EditorPalette& palette = editorPalette();
  // A full-size label stays in ink whether or not the pointer is over it.
  if (!compact_) return palette.ink;
  return hovered() ? palette.accent : palette.inkSoft;
}

QColor UnderlineAction::underlineColour() const {
  const EditorPalette& palette = editorPalette();
  // For example, not highlighted and not hovered gives the rule colour; either one gives accent.
  return highlighted_ || hovered() ? palette.accent : palette.rule;
}

QFont UnderlineAction::labelFont() const {
  return fontOf(currentTheme().fontFamilies, compact_ ? 12 : 12.5);
}

QFont UnderlineAction::glyphFont() const {
  return fontOf(currentTheme().fontFamilies, kGlyphSize);
}

// Example: label 40.2 wide and 16 high, glyph 10 wide: width 40.2 + 10 + 7 + 1 + 1 = 59.2, which
// rounds up to 60; height 16 + 2 + 4 = 22.
QSize UnderlineAction::sizeHint() const {
  const QFontMetricsF label(labelFont());
  qreal width = label.horizontalAdvance(text());
  qreal height = label.height();
  if (glyph_) {
    const QFontMetricsF glyph(glyphFont());
    width += glyph.horizontalAdvance(*glyph_) + kGlyphGap;
    height = std::max(height, glyph.height());
  }
  return QSize(static_cast<int>(std::ceil(width + kPadding.left() + kPadding.right())),
               static_cast<int>(std::ceil(height + kPadding.top() + kPadding.bottom())));
}

void UnderlineAction::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF content = QRectF(rect()).marginsRemoved(kPadding);
  qreal x = content.left();
  if (glyph_) {
    painter.setFont(glyphFont());
    painter.setPen(editorPalette().accent);
    const qreal width = QFontMetricsF(glyphFont()).horizontalAdvance(*glyph_);
    painter.drawText(QRectF(x, content.top(), width, content.height()), Qt::AlignVCenter,
                     *glyph_);
    x += width + kGlyphGap;
  }
  painter.setFont(labelFont());
  painter.setPen(labelColour());
  painter.drawText(QRectF(x, content.top(), content.right() - x, content.height()),
                   Qt::AlignVCenter | Qt::TextSingleLine, text());
  const qreal thickness = compact_ ? 1.0 : 1.5;
  // The underline spans the whole width, padding included, along the bottom edge: 1 px when
  // compact, 1.5 px otherwise.
  painter.fillRect(QRectF(0, height() - thickness, width(), thickness), underlineColour());
}

bool UnderlineAction::event(QEvent* event) {
  // Hover changes the label and underline colours, so both enter and leave repaint; the base class
  // still handles the event.
  switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
      update();
      break;
    default:
      break;
  }
  return QAbstractButton::event(event);
}

}  // namespace ui::editor::detail
