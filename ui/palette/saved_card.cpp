/*
 * Shows the last saved take as a rounded card: a check icon, then the file name, which takes all
 * spare width, then Cut and Reveal. Cut runs the callback the owner passed in. Reveal hands the
 * stored media path to the desktop's file manager. setMediaPath keeps that path and the label in
 * step.
 */
#include "ui/palette/saved_card.h"

#include <QHBoxLayout>
#include <QPainter>

#include "base/desktop_open.h"
#include "ui/kit/appearance.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/guarded.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/styled_label.h"
#include "ui/kit/themed_button.h"
#include "ui/l10n/app_localizations.h"

namespace ui::palette::detail {

SavedCard::SavedCard(std::function<void()> cut, QWidget* parent)
    : QWidget(parent),
      fileName_(new ElidedLabel),
      cut_(new ThemedButton(ButtonVariant::tonal, l10n().cutButton())),
      reveal_(new ThemedButton(ButtonVariant::text, l10n().revealButton())) {
  followTextStyle(*fileName_, typeScaleStyle(&TypeScale::bodyMedium));
  cut_->setAccessibleName(l10n().cutButton());
  reveal_->setAccessibleName(l10n().revealButton());
  // The callback is moved into the connection, which lives as long as the card, so no other copy
  // is needed.
  QObject::connect(cut_, &QAbstractButton::clicked, this,
                   guarded([cut = std::move(cut)](bool) { cut(); }, "cut"));
  // Whether a file manager showed the file is not ours to know; nothing to wait for.
  QObject::connect(reveal_, &QAbstractButton::clicked, this, guarded([this](bool) {
                     // Reads mediaPath_ when clicked, so the path revealed is the one set last by
                     // setMediaPath.
                     base::revealInFileManager(mediaPath_.toStdString());
                   }, "reveal"));

  // In the palette's text colour, which follows the theme.
  auto* icon = new IconGlyph(MaterialIcon::checkCircleOutline, 20);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(0);
  row->addWidget(icon);
  row->addSpacing(8);
  row->addWidget(fileName_, 1);
  row->addWidget(cut_);
  row->addWidget(reveal_);
}

void SavedCard::setMediaPath(const QString& path) {
  // An unchanged path leaves the label alone, so the text is not set again.
  if (path == mediaPath_) return;
  mediaPath_ = path;
  // Only the last '/'-separated part is shown: "/a/b/take.mov" gives "take.mov", and a path with
  // no '/' shows whole.
  fileName_->setText(path.section(QLatin1Char('/'), -1));
}

void SavedCard::paintEvent(QPaintEvent*) {
  const CardStyle& card = currentTheme().card;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(card.side, 1));
  painter.setBrush(card.color);
  // Inset by half a pixel so the 1-pixel border falls on whole pixels inside the widget instead of
  // being half cut off at its edge.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), card.radius, card.radius);
}

}  // namespace ui::palette::detail
