/*
 * Paints a 38-pixel round transport button whose icon and accessible name follow the playing flag
 * set by setPlaying. The ring is always drawn in ink. While the pointer is over the button, the
 * circle is filled with ink and the icon is drawn in paper instead of ink. setPlaying only renames
 * and repaints when the flag actually changes.
 */
#include "ui/editor/preview/play_circle.h"

#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/pressable.h"
#include "ui/l10n/app_localizations.h"

namespace ui::editor::detail {

namespace {

constexpr int kDiameter = 38;
constexpr qreal kRing = 1.5;
constexpr qreal kIconSize = 18;

}  // namespace

PlayCircle::PlayCircle(QWidget* parent) : QAbstractButton(parent) {
  makePressable(*this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  nameAction();
}

void PlayCircle::setPlaying(bool playing) {
  if (playing == playing_) return;
  playing_ = playing;
  nameAction();
  update();
}

void PlayCircle::nameAction() {
  const AppLocalizations& texts = l10n();
  // The name says what a press would do: pause while playing, play otherwise.
  setAccessibleName(playing_ ? texts.hotkeyHintPause() : texts.benchKeyPlay());
}

QSize PlayCircle::sizeHint() const { return {kDiameter, kDiameter}; }

void PlayCircle::paintEvent(QPaintEvent*) {
  const EditorPalette& palette = editorPalette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Insetting by half the ring width keeps the 1.5-pixel stroke inside the 38-pixel square.
  const QRectF circle = QRectF(0, 0, kDiameter, kDiameter).adjusted(kRing / 2, kRing / 2,
                                                                   -kRing / 2, -kRing / 2);
  painter.setPen(QPen(palette.ink, kRing));
  painter.setBrush(hovered() ? QBrush(palette.ink) : QBrush(Qt::NoBrush));
  painter.drawEllipse(circle);
  paintMaterialIcon(painter, QRectF(0, 0, kDiameter, kDiameter),
                    playing_ ? MaterialIcon::pause : MaterialIcon::playArrow, kIconSize,
                    hovered() ? palette.paper : palette.ink);
}

}  // namespace ui::editor::detail
