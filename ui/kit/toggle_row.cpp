/*
 * Lays out a word-wrapped label and an optional subtitle stacked on the left, with a scaled
 * ToggleSwitch on the right. Value, handler and accessible name are passed on to the switch.
 * applyTheme sets the labels' fonts and colours. It runs after each setOnChanged, because the
 * label's colour depends on whether the handler enabled the switch, and again when a label is
 * polished, when its style changes or when the palette changes. The constructor builds the layout
 * first and sets the handler last, so the first styling sees the final enabled state.
 */
#include "ui/kit/toggle_row.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/appearance.h"
#include "ui/kit/toggle_switch.h"

namespace ui {
namespace {

// The switch is drawn at this fraction of its size, with this many pixels above and below the row.
constexpr qreal kSwitchScale = 0.78;
constexpr int kVerticalPadding = 5;

// Changes only the WindowText role of the label's own palette, so every other role it has stays as
// it was.
void setTextColour(QLabel& label, const QColor& colour) {
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, colour);
  label.setPalette(palette);
}

}  // namespace

ToggleRow::ToggleRow(const QString& label, std::optional<QString> subtitle, bool value,
                     std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent), label_(new QLabel), subtitle_(new QLabel), switch_(new ToggleSwitch) {
  buildLayout();
  setLabel(label);
  setSubtitle(std::move(subtitle));
  switch_->setValue(value);
  setOnChanged(std::move(onChanged));
}

void ToggleRow::buildLayout() {
  for (QLabel* text : {label_, subtitle_}) {
    // Labels come from the catalogue, but a row may also show a device name: never markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    // Routes the labels' polish and style-change events to this row's eventFilter.
    text->installEventFilter(this);
  }
  switch_->setScale(kSwitchScale);

  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(0);
  texts->addWidget(label_);
  texts->addWidget(subtitle_);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, kVerticalPadding, 0, kVerticalPadding);
  // The texts take all spare width, so the switch keeps its fixed size at the right edge.
  row->addLayout(texts, 1);
  row->addWidget(switch_, 0, Qt::AlignRight | Qt::AlignVCenter);
}

void ToggleRow::setLabel(const QString& label) {
  label_->setText(label);
  switch_->setAccessibleName(label);
}

void ToggleRow::setSubtitle(std::optional<QString> subtitle) {
  // Without a subtitle the label is hidden and emptied, so it takes no room in the column.
  subtitle_->setVisible(subtitle.has_value());
  subtitle_->setText(subtitle.value_or(QString()));
}

void ToggleRow::setValue(bool value) { switch_->setValue(value); }

bool ToggleRow::value() const { return switch_->value(); }

void ToggleRow::setOnChanged(std::function<void(bool)> onChanged) {
  switch_->setOnChanged(std::move(onChanged));
  // Restyles after the switch's enabled state may have changed, since the label's colour follows
  // it.
  applyTheme();
}

void ToggleRow::applyTheme() {
  const BrevantaTheme& theme = currentTheme();
  label_->setFont(theme.textStyle(13.5, 400, theme.scheme.onSurface).font());
  // A disabled switch, which means one without a handler, greys its label to the outline colour.
  setTextColour(*label_, switch_->isEnabled() ? theme.scheme.onSurface : theme.scheme.outline);
  subtitle_->setFont(theme.textStyle(11.5, 400, theme.scheme.onSurfaceVariant).font());
  setTextColour(*subtitle_, theme.scheme.onSurfaceVariant);
}

bool ToggleRow::eventFilter(QObject* watched, QEvent* event) {
  // Restyles and still returns the base result, so the event goes on to the label as usual.
  if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) applyTheme();
  return QWidget::eventFilter(watched, event);
}

void ToggleRow::changeEvent(QEvent* event) {
  // Our own palette changes on the labels do not reach the row itself, so this runs only
  // when the application's theme changes.
  if (event->type() == QEvent::PaletteChange) applyTheme();
  QWidget::changeEvent(event);
}

}  // namespace ui
