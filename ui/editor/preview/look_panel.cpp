/*
 * Builds the look editor and keeps it in step with the store. The constructor lays out a scroll
 * area holding the content column. sync then reads the shown look and sets each swatch, value row
 * and switch from it, and the StoreBinding member runs sync again on store changes. Every control
 * reports through change, which writes back a copy of the shown look with one field replaced. No
 * control changes its own display on a click: a new value appears only when sync runs. The panel
 * paints its own bordered surface under the transparent scroll area.
 */
#include "ui/editor/preview/look_panel.h"

#include <utility>

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/editor/storyboard_store.h"
#include "ui/editor/preview/cycle_row.h"
#include "ui/editor/preview/ground_swatch.h"
#include "ui/editor/preview/look_toggle.h"
#include "ui/editor/ruled_footnote.h"
#include "ui/editor/soft_text.h"
#include "ui/editor/preview/preview_framing.h"
#include "ui/kit/appearance.h"
#include "ui/kit/guarded.h"
#include "ui/kit/paragraph.h"
#include "ui/kit/scroll_column.h"
#include "ui/l10n/app_localizations.h"

namespace ui::editor::detail {

namespace {

constexpr int kWidth = 214;
constexpr int kPadding = 14;
// The 1-pixel border lies inside the panel's edge, the padding inside the border.
constexpr int kInset = 1 + kPadding;
constexpr int kSwatchGap = 6;
constexpr int kFootnotePadding = 10;

// 16 becomes "16px".
QString pixels(std::int64_t value) { return QString::number(value) + QStringLiteral("px"); }

}  // namespace

LookPanel::LookPanel(std::shared_ptr<core::StoryboardStore> store, QWidget* parent)
    : QWidget(parent), store_(std::move(store)) {
  setFixedWidth(kWidth);
  buildLayout();
  // sync needs the widgets that buildLayout creates, so it must come second.
  sync();
}

void LookPanel::buildLayout() {
  scroll_ = scrollArea(buildContent(), this);
  // The panel paints its own surface; the scroll area and its viewport stay transparent.
  scroll_->setAutoFillBackground(false);
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->widget()->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kInset, kInset, kInset, kInset);
  layout->addWidget(scroll_);
}

QWidget* LookPanel::buildContent() {
  const AppLocalizations& texts = l10n();
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  column->addWidget(new Paragraph(texts.benchLook(), [] {
    return editorPalette().serif(14, std::nullopt, std::nullopt, std::nullopt, 500);
  }));
  column->addSpacing(2);
  column->addWidget(new Paragraph(texts.benchLookCaption(), [] { return softText(10.5); }));
  column->addSpacing(12);
  column->addWidget(new Paragraph(texts.benchGround().toUpper(), [] {
    return editorPalette().eyebrow();
  }));
  column->addSpacing(8);

  auto* swatches = new QHBoxLayout;
  swatches->setSpacing(0);
  // The index i is both the position in grounds() and the ground number stored on a click. The
  // accessible name is the ground text followed by that index.
  for (std::size_t i = 0; i < swatches_.size(); ++i) {
    swatches_[i] = new GroundSwatch(grounds()[i], texts.benchGround() + " " + QString::number(i),
                                    content);
    // i is captured by value, so each swatch stores its own ground.
    connect(swatches_[i], &QAbstractButton::clicked, this, guarded([this, i](bool) {
              change({.ground = static_cast<std::int64_t>(i)});
            }, "look ground"));
    swatches->addWidget(swatches_[i], 0, Qt::AlignVCenter);
    swatches->addSpacing(kSwatchGap);
  }
  swatches->addStretch(1);
  column->addLayout(swatches);
  column->addSpacing(14);

  padding_ = new CycleRow(texts.benchPadding(), content);
  corner_ = new CycleRow(texts.benchCorner(), content);
  connect(padding_, &QAbstractButton::clicked, this, guarded([this](bool) {
            // The next value comes from the shown look at the time of the click, not from the
            // row's text. Padding 32 becomes 64, and 64 becomes 0.
            change({.paddingPx = nextInCycle(shownLook(*store_).paddingPx, kPaddingCycle)});
          }, "look padding"));
  connect(corner_, &QAbstractButton::clicked, this, guarded([this](bool) {
            change({.cornerRadiusPx = nextInCycle(shownLook(*store_).cornerRadiusPx, kCornerCycle)});
          }, "look corner"));
  column->addWidget(padding_);
  column->addWidget(corner_);

  autoZoom_ = new LookToggle(texts.benchAutoZoom(), [this](bool on) {
    // LookToggle calls this with the opposite of its switch's current value.
    change({.autoZoom = on});
  }, content);
  smoothCursor_ = new LookToggle(texts.benchSmoothCursor(), [this](bool on) {
    change({.smoothCursor = on});
  }, content);
  column->addWidget(autoZoom_);
  column->addWidget(smoothCursor_);
  column->addSpacing(10);
  column->addWidget(new RuledFootnote(texts.benchLookFootnote(), kFootnotePadding,
                                      [] { return softText(10.5, 1.5); }, content));
  column->addStretch(1);
  return content;
}

void LookPanel::change(const core::LookChanges& changes) {
  // Every field not named in changes is kept from the shown look.
  store_->setLook(shownLook(*store_).copyWith(changes));
}

void LookPanel::sync() {
  const core::LookSettings look = shownLook(*store_);
  for (std::size_t i = 0; i < swatches_.size(); ++i) {
    // A ground from 0 to 3 selects exactly one swatch; any other ground leaves all four
    // unselected.
    swatches_[i]->setSelected(look.ground == static_cast<std::int64_t>(i));
  }
  padding_->setValue(pixels(look.paddingPx));
  corner_->setValue(pixels(look.cornerRadiusPx));
  autoZoom_->setValue(look.autoZoom);
  smoothCursor_->setValue(look.smoothCursor);
}

QSize LookPanel::sizeHint() const {
  const QWidget& content = *scroll_->widget();
  // The content's width is 214 - 2 × 15 = 184. Height-for-width is used when the content offers
  // it, so wrapped paragraphs count at that width.
  const int width = kWidth - 2 * kInset;
  const int height =
      content.hasHeightForWidth() ? content.heightForWidth(width) : content.sizeHint().height();
  return {kWidth, height + 2 * kInset};
}

// Only the insets are required, so the panel can shrink to its border and padding while the scroll
// area scrolls the rest.
QSize LookPanel::minimumSizeHint() const { return {kWidth, 2 * kInset}; }

void LookPanel::paintEvent(QPaintEvent*) {
  const EditorPalette& palette = editorPalette();
  QPainter painter(this);
  painter.fillRect(rect(), palette.surface);
  painter.setPen(QPen(palette.rule, 1));
  // The half-pixel inset puts the 1-pixel line exactly on the edge pixels instead of blurring it
  // across two.
  painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace ui::editor::detail
