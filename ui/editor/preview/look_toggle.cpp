/*
 * Implements the animated switch and its labelled row. LookSwitch uses its checked state as the
 * value, and a QVariantAnimation from 0 to 1 as the knob position that is painted. setValue
 * retargets the animation from where the knob is, and every animation step repaints. paintEvent
 * blends the track colour and slides the knob by that position. LookToggle sets a label paragraph
 * beside the switch and turns a click into a call of its callback with the negated value. The
 * switch itself changes only through setValue.
 */
#include "ui/editor/preview/look_toggle.h"

#include <utility>

#include <QHBoxLayout>
#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/guarded.h"
#include "ui/kit/paragraph.h"

namespace ui::editor::detail {

namespace {

constexpr QSize kTrack{32, 19};
constexpr qreal kTrackPadding = 2;
constexpr qreal kTrackRadius = 10;
constexpr qreal kKnob = 15;
constexpr int kAnimationMs = 120;
constexpr int kPaddingBelow = 10;
// The track while off; fixed in both palettes.
constexpr QRgb kTrackOff = 0xFFCFC9BC;

QColor mix(const QColor& from, const QColor& to, qreal t) {
  return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
                          static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t),
                          static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t),
                          static_cast<float>(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

}  // namespace

LookSwitch::LookSwitch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  position_.setDuration(kAnimationMs);
  position_.setEasingCurve(QEasingCurve::Linear);
  position_.setStartValue(0.0);
  // With both ends at 0, position() reads off before the first setValue.
  position_.setEndValue(0.0);
  connect(&position_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void LookSwitch::setValue(bool value) {
  // The first call always goes through, even when the value equals the unchecked default, so the
  // knob is placed once.
  const bool first = !valueShown_;
  valueShown_ = true;
  if (value == isChecked() && !first) return;
  setChecked(value);
  const qreal target = value ? 1.0 : 0.0;
  // A new target starts from where the knob is now.
  const qreal from = position();
  position_.stop();
  position_.setStartValue(from);
  position_.setEndValue(target);
  // On the first value, or while hidden, the animation jumps to its end. Start and end become the
  // target and the time becomes the full duration, so position() reads the target at once. A first
  // setValue(true) shows the knob at the on end immediately.
  if (first || !isVisible()) {
    position_.setStartValue(target);
    position_.setCurrentTime(kAnimationMs);
  } else {
    // Otherwise it runs linearly from the current position over the full 120 ms. A reversal from
    // 0.4 back to 0 still takes 120 ms.
    position_.start();
  }
  update();
}

qreal LookSwitch::position() const { return position_.currentValue().toReal(); }

QSize LookSwitch::sizeHint() const { return kTrack; }

void LookSwitch::paintEvent(QPaintEvent*) {
  const EditorPalette& palette = editorPalette();
  const qreal t = position();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(mix(QColor::fromRgba(kTrackOff), palette.accent, t));
  const QRectF track(QPointF(0, 0), QSizeF(kTrack));
  painter.drawRoundedRect(track, kTrackRadius, kTrackRadius);
  // The knob travels 32 - 2 × 2 - 15 = 13 pixels, so its left edge moves from x 2 (off) to x 15
  // (on). At y 2 it ends at 17, inside the 19-pixel track.
  const qreal travel = kTrack.width() - 2 * kTrackPadding - kKnob;
  const QRectF knob(kTrackPadding + travel * t, kTrackPadding, kKnob, kKnob);
  painter.setBrush(Qt::white);
  painter.drawEllipse(knob);
}

LookToggle::LookToggle(const QString& label, std::function<void(bool)> onChanged,
                       QWidget* parent)
    : QWidget(parent), switch_(new LookSwitch(this)) {
  switch_->setAccessibleName(label);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, kPaddingBelow);
  row->setSpacing(0);
  row->addWidget(new Paragraph(label, [] {
                   return currentTheme().textStyle(12, 400, editorPalette().ink);
                 }, this),
                 1, Qt::AlignVCenter);
  row->addWidget(switch_, 0, Qt::AlignVCenter);
  connect(switch_, &QAbstractButton::clicked, this,
          guarded([this, onChanged = std::move(onChanged)](bool) { onChanged(!switch_->value()); },
                  "look switch"));
}

}  // namespace ui::editor::detail
