/*
 * Builds and paints a hand-off card: a row with the icon, a column of three wrapping texts and a
 * spinner column, over a rounded background the button paints itself. sync() derives the enabled
 * state and the spinner from hasAction_ and busy_. colourIcon() colours the icon from isEnabled()
 * and is called from sync(), changeEvent and theme changes, so the icon and the fill stay in step.
 */
#include "ui/handoff/handoff_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/appearance.h"
#include "ui/kit/progress_spinner.h"
#include "ui/kit/state_layer.h"
#include "ui/kit/styled_label.h"

namespace ui::handoff::detail {
namespace {

constexpr int kPadding = 14;
constexpr qreal kIconSize = 26;
constexpr int kIconGap = 12;
constexpr int kDetailGap = 3;
// The spinner is a 16 px square drawn with a 2 px stroke.
constexpr int kSpinnerSide = 16;
constexpr qreal kSpinnerStroke = 2;

// A wrapping label that draws its text in its colour whether or not it is enabled: the
// style would grey a disabled card's texts, where only the card's icon tells.
class CardText final : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The Active group's WindowText is used whatever the widget's state, so a disabled card's
    // label keeps its normal colour.
    painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
    // The text is drawn directly with word wrap, in place of QLabel's own painting.
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextWordWrap, text());
  }
};

// Text of the card in `size` and `weight`, in the theme's `colour` role.
QLabel* cardText(const QString& text, qreal size, int weight, QColor ColorScheme::*colour,
                 QWidget* parent) {
  auto* label = new CardText(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  // The lambda reads the theme each time it runs. The colour comes through a member pointer, for
  // example &ColorScheme::onSurfaceVariant for the detail.
  followTextStyle(*label, [=] {
    return currentTheme().textStyle(size, weight, currentTheme().scheme.*colour);
  });
  return label;
}

}  // namespace

HandoffCard::HandoffCard(MaterialIcon icon, const QString& title, const QString& where,
                         const QString& detail, bool hasAction, QWidget* parent)
    : QAbstractButton(parent), hasAction_(hasAction) {
  setText(title);
  setAccessibleName(title);
  setAccessibleDescription(where + QLatin1Char('\n') + detail);
  // The cursor is chosen once, because hasAction_ never changes.
  setCursor(hasAction ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setAttribute(Qt::WA_Hover);
  buildLayout(icon, title, where, detail);
  sync();
  followThemeChanges(*this, [this] { colourIcon(); });
}

void HandoffCard::buildLayout(MaterialIcon icon, const QString& title, const QString& where,
                              const QString& detail) {
  icon_ = new IconGlyph(icon, kIconSize, this);
  spinner_ = new ProgressSpinner(this, kSpinnerSide, kSpinnerStroke);

  auto* text = new QVBoxLayout;
  text->setSpacing(0);
  text->addWidget(cardText(title, 14, 600, &ColorScheme::onSurface, this));
  text->addWidget(cardText(where, 12, 600, &ColorScheme::onSurface, this));
  text->addSpacing(kDetailGap);
  text->addWidget(cardText(detail, 12, 400, &ColorScheme::onSurfaceVariant, this));

  auto* spinnerColumn = new QVBoxLayout;
  // The spinner sits 8 px right of the texts and 4 px down; the stretch below keeps it at the top.
  spinnerColumn->setContentsMargins(8, 4, 0, 0);
  spinnerColumn->addWidget(spinner_);
  spinnerColumn->addStretch(1);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  row->setSpacing(0);
  // Kept at the top so the icon stays beside the title when the texts wrap.
  row->addWidget(icon_, 0, Qt::AlignTop);
  row->addSpacing(kIconGap);
  row->addLayout(text, 1);
  row->addLayout(spinnerColumn);
}

void HandoffCard::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  sync();
}

// Uses isHidden rather than isVisible, so the answer holds even while the card itself is not
// shown.
bool HandoffCard::spinning() const { return !spinner_->isHidden(); }

void HandoffCard::sync() {
  // An action card is enabled when idle and disabled with a spinner when busy. A card without an
  // action is disabled with no spinner, whatever busy_ says.
  setEnabled(hasAction_ && !busy_);
  spinner_->setVisible(hasAction_ && busy_);
  // Called directly because setEnabled to an unchanged value sends no EnabledChange event.
  colourIcon();
}

void HandoffCard::colourIcon() {
  const ColorScheme& scheme = currentTheme().scheme;
  icon_->setColour(isEnabled() ? scheme.primary : scheme.outline);
}

void HandoffCard::paintEvent(QPaintEvent*) {
  const BrevantaTheme& theme = currentTheme();
  const CardStyle& card = theme.card;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts the 1 px border on pixel centres, so the border stays crisp under
  // antialiasing.
  const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // An enabled card overlays on-surface at the state layer's opacity for hover and press; a
  // disabled card keeps the plain card colour.
  const QColor fill =
      isEnabled() ? overlay(card.color, theme.scheme.onSurface, stateLayerOpacity(*this))
                  : card.color;
  painter.setPen(QPen(card.side, 1));
  painter.setBrush(fill);
  painter.drawRoundedRect(shape, card.radius, card.radius);
}

void HandoffCard::changeEvent(QEvent* event) {
  // The base class handles the event first, then the icon is recoloured.
  QAbstractButton::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) colourIcon();
}

}  // namespace ui::handoff::detail
