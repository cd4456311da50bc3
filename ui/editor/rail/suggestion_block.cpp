/*
 * Builds a suggestion block as a column of two Paragraphs over an UnderlineAction, and paints the
 * hairline beneath them. The owner calls `setContent` on each sync to replace both texts and the
 * action's callback. `paintEvent` places the hairline from the block's own height, so it depends
 * on the bottom margin set in the constructor.
 */
#include "ui/editor/rail/suggestion_block.h"

#include <utility>

#include <QPainter>
#include <QVBoxLayout>

#include "ui/editor/soft_text.h"
#include "ui/editor/underline_action.h"
#include "ui/kit/appearance.h"
#include "ui/kit/paragraph.h"

namespace ui::editor::detail {

namespace {

constexpr int kPaddingBelow = 12;
constexpr int kMarginBelow = 12;

}  // namespace

SuggestionBlock::SuggestionBlock(const QString& actionLabel, QWidget* parent) : QWidget(parent) {
  heading_ = new Paragraph({}, [] {
    return editorPalette().serif(14, std::nullopt, 1.3, std::nullopt, 500);
  }, this);
  line_ = new Paragraph({}, [] { return softText(11.5); }, this);
  action_ = new UnderlineAction(actionLabel, this);
  action_->setHighlighted(true);
  action_->setCompact(true);

  auto* column = new QVBoxLayout(this);
  // The bottom margin is 12 + 12 = 24. The hairline goes at height − 12 − 1, so a block 100 high
  // gets its line at y = 87, with 12 pixels of padding above it and 12 of margin below.
  column->setContentsMargins(0, 0, 0, kPaddingBelow + kMarginBelow);
  column->setSpacing(0);
  column->addWidget(heading_);
  column->addSpacing(2);
  column->addWidget(line_);
  column->addSpacing(9);
  column->addWidget(action_, 0, Qt::AlignLeft);
}

void SuggestionBlock::setContent(const QString& heading, const QString& line,
                           std::function<void()> onTap) {
  // Text is set only when it differs, which spares the paragraph a relayout on every sync.
  if (heading != heading_->text()) heading_->setText(heading);
  if (line != line_->text()) line_->setText(line);
  // The callback is always replaced, so passing null makes the action inert again.
  action_->setOnTap(std::move(onTap));
}

QString SuggestionBlock::heading() const { return heading_->text(); }

QString SuggestionBlock::line() const { return line_->text(); }

void SuggestionBlock::paintEvent(QPaintEvent*) {
  const qreal lineY = height() - kMarginBelow - 1;
  QPainter(this).fillRect(QRectF(0, lineY, width(), 1), editorPalette().rule);
}

}  // namespace ui::editor::detail
