/*
 * Paints a narrow clickable strip by hand: a fill that shifts with the state layer, an edge rule,
 * an optional accent dot and rotated text. The busy state lives only in the child spinner's
 * visibility, so busy() reads it back and paintEvent hides the mark while the spinner shows.
 * Setters skip unchanged values and otherwise ask for a repaint.
 */
#include "ui/editor/drawer_rib.h"

#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/pressable.h"
#include "ui/kit/progress_spinner.h"
#include "ui/kit/state_layer.h"

namespace ui::editor::detail {

namespace {

constexpr int kSpinnerSide = 14;
constexpr qreal kSpinnerStroke = 2;
constexpr qreal kMarkDiameter = 7;
// The spinner's and the mark's top edge.
constexpr int kSignalTop = 8;

}  // namespace

DrawerRib::DrawerRib(const QString& label, RibSide side, QWidget* parent)
    : QAbstractButton(parent),
      side_(side),
      spinner_(new ProgressSpinner(this, kSpinnerSide, kSpinnerStroke)) {
  // The spinner lets clicks through, so the whole strip stays one button.
  spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Centred across the strip: (28 − 14) / 2 = 7 pixels from the left.
  spinner_->move((kWidth - kSpinnerSide) / 2, kSignalTop);
  spinner_->hide();
  setLabel(label);
  makePressable(*this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void DrawerRib::setLabel(const QString& label) {
  if (label == text()) return;
  setText(label);
  setAccessibleName(label);
  update();
}

void DrawerRib::setNote(const QString& note) {
  if (note == note_) return;
  note_ = note;
  setAccessibleDescription(note);
  update();
}

void DrawerRib::setBusy(bool busy) { spinner_->setVisible(busy); }

bool DrawerRib::busy() const { return !spinner_->isHidden(); }

void DrawerRib::setMarked(bool marked) {
  if (marked == marked_) return;
  marked_ = marked;
  update();
}

QSize DrawerRib::sizeHint() const { return {kWidth, kWidth}; }

void DrawerRib::paintEvent(QPaintEvent*) {
  const EditorPalette& palette = editorPalette();
  QPainter painter(this);
  painter.fillRect(rect(), overlay(palette.panel, palette.inkSoft, stateLayerOpacity(*this)));
  // The rule goes on the edge facing the centre: the right edge of the left strip and the left
  // edge of the right one.
  const int lineX = side_ == RibSide::left ? width() - 1 : 0;
  painter.fillRect(lineX, 0, 1, height(), palette.rule);
  if (marked_ && !busy()) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.accent);
    // Centred where the spinner would be: top 8 + (14 − 7) / 2 = 11.5.
    painter.drawEllipse(QRectF((width() - kMarkDiameter) / 2,
                               kSignalTop + (kSpinnerSide - kMarkDiameter) / 2, kMarkDiameter,
                               kMarkDiameter));
  }

  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(fontOf(currentTheme().fontFamilies, 10.5, 600));
  painter.setPen(palette.inkSoft);
  // Turned about the strip's centre: the left strip reads upwards, the right one downwards.
  painter.translate(width() / 2.0, height() / 2.0);
  painter.rotate(side_ == RibSide::left ? -90 : 90);
  // After the quarter turn the strip's height becomes the text's width, so the rectangle swaps the
  // two and is centred on the origin.
  const QRectF turned(-height() / 2.0, -width() / 2.0, height(), width());
  painter.drawText(turned, Qt::AlignCenter,
                   note_.isEmpty() ? text() : text() + QStringLiteral(" · ") + note_);
}

}  // namespace ui::editor::detail
