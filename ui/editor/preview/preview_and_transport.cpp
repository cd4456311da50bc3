/*
 * Lays out the preview picture, a caption row and the transport row by hand, and keeps them in
 * step with the store. sync pulls the picture, caption, playing flag and playhead and total times
 * from the store. It shows the auto-zoom hint only while the shown look has auto zoom.
 * placeChildren runs on each resize and whenever the hint appears or goes. It fits a 16:9 picture
 * into the space left, puts the caption and hint beneath it, records the bordered panel for
 * paintEvent and puts the transport just below. Play goes through the store's toggle as an action;
 * lift and cut call the store directly.
 */
#include "ui/editor/preview/preview_and_transport.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include "core/editor/storyboard_store.h"
#include "ui/editor/lift_selected.h"
#include "ui/editor/preview/play_circle.h"
#include "ui/editor/preview/preview_caption.h"
#include "ui/editor/preview/preview_framing.h"
#include "ui/editor/preview/preview_picture.h"
#include "ui/editor/preview/transport_time.h"
#include "ui/editor/time_format.h"
#include "ui/editor/underline_action.h"
#include "ui/kit/appearance.h"
#include "ui/kit/async_action.h"
#include "ui/kit/guarded.h"
#include "ui/kit/paragraph.h"
#include "ui/l10n/app_localizations.h"

namespace ui::editor::detail {

namespace {

// The panel: a 1-pixel border, then 14 pixels of padding on the left, top and right.
constexpr int kBorder = 1;
constexpr int kPanelPadding = 14;
// The caption row's padding.
constexpr QMargins kCaptionPadding{1, 9, 1, 11};
constexpr QRgb kCaptionColour = 0xFF5C584F;
constexpr int kTransportGap = 14;
constexpr QMargins kTransportPadding{2, 14, 2, 0};

TextStyle captionStyle() {
  return editorPalette().serif(12.5, QColor::fromRgba(kCaptionColour), std::nullopt,
                               QFont::StyleItalic);
}

TextStyle hintStyle() {
  const EditorPalette& palette = editorPalette();
  return palette.mono(10.5, palette.inkSoft);
}

// One line of text that may shrink: what does not fit is cut with an ellipsis.
class CaptionLine final : public QWidget {
 public:
  // The caption is elided to the widget's width at paint time, so it can be given any width; the
  // full text is also its accessible name.
  explicit CaptionLine(QWidget* parent) : QWidget(parent) {}

  void setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    update();
  }
  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const TextStyle style = captionStyle();
    const QFontMetricsF metrics(style.font());
    QPainter painter(this);
    painter.setFont(style.font());
    painter.setPen(style.color);
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text_, Qt::ElideRight, width()));
  }

 private:
  QString text_;
};

}  // namespace

PreviewAndTransport::PreviewAndTransport(std::shared_ptr<core::StoryboardStore> store,
                                         engine::PlatformViewRegistry& views, QWidget* parent)
    : QWidget(parent), store_(std::move(store)) {
  buildLayout(views);
  sync();
}

void PreviewAndTransport::buildLayout(engine::PlatformViewRegistry& views) {
  const AppLocalizations& texts = l10n();
  picture_ = new PreviewPicture(store_, views, this);
  caption_ = new CaptionLine(this);
  autoZoomHint_ = new Paragraph(texts.benchAutoZoomHint(), hintStyle, this);

  transport_ = new QWidget(this);
  auto* row = new QHBoxLayout(transport_);
  row->setContentsMargins(kTransportPadding);
  row->setSpacing(0);
  play_ = new PlayCircle(transport_);
  time_ = new TransportTime(transport_);
  lift_ = new UnderlineAction(texts.benchLiftClipOut(), transport_);
  cut_ = new UnderlineAction(texts.benchCutHere(), transport_);
  for (UnderlineAction* action : {lift_, cut_}) action->setCompact(true);
  row->addWidget(play_, 0, Qt::AlignVCenter);
  row->addSpacing(kTransportGap);
  row->addWidget(time_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  row->addWidget(lift_, 0, Qt::AlignVCenter);
  row->addSpacing(kTransportGap);
  row->addWidget(cut_, 0, Qt::AlignVCenter);

  connect(play_, &QAbstractButton::clicked, this, guarded([this](bool) {
            ui::runAction(this, store_->togglePlay(), "play");
          }, "play"));
  // Unlike the Backspace key, the action never cuts a selected transcript line.
  lift_->setOnTap([this] { liftSelectedWithStatus(*store_); });
  cut_->setOnTap([this] { store_->splitHere(); });
}

void PreviewAndTransport::sync() {
  const AppLocalizations& texts = l10n();
  picture_->sync();
  // caption_ is held as a plain QWidget; the cast holds because buildLayout always creates a
  // CaptionLine there.
  static_cast<CaptionLine*>(caption_)->setText(previewCaption(*store_, texts));
  const bool autoZoom = shownLook(*store_).autoZoom;
  // The hidden state equals autoZoom exactly when it is wrong: shown without auto zoom, or hidden
  // with it. Only then does the hint flip, and the children are placed again because the caption's
  // width depends on the hint.
  if (autoZoom == autoZoomHint_->isHidden()) {
    autoZoomHint_->setVisible(autoZoom);
    placeChildren();
  }
  play_->setPlaying(store_->playing());
  time_->setTimes(tc(store_->playheadMs()), tc(store_->totalMs()));
}

QString PreviewAndTransport::caption() const {
  return static_cast<const CaptionLine*>(caption_)->text();
}

int PreviewAndTransport::captionRowHeight() const {
  // The row is tall enough for either the caption's font or the hint, plus 9 above and 11 below.
  const int text = std::max(static_cast<int>(std::ceil(QFontMetricsF(captionStyle().font()).height())),
                            autoZoomHint_->sizeHint().height());
  return kCaptionPadding.top() + text + kCaptionPadding.bottom();
}

QSize PreviewAndTransport::sizeHint() const {
  const int width = 640;
  // At 640 wide, the inner width is 610 and the picture 610 × 9 / 16 = 343 in integer division.
  // Below the picture come the caption row and the transport row; only the top padding is counted.
  const int inner = width - 2 * (kBorder + kPanelPadding);
  return {width, 2 * kBorder + kPanelPadding + inner * 9 / 16 + captionRowHeight() +
                     transport_->sizeHint().height()};
}

QSize PreviewAndTransport::minimumSizeHint() const {
  // The width comes from the transport; the height leaves no room for a picture.
  return {transport_->minimumSizeHint().width(),
          2 * kBorder + kPanelPadding + captionRowHeight() + transport_->sizeHint().height()};
}

void PreviewAndTransport::resizeEvent(QResizeEvent*) { placeChildren(); }

void PreviewAndTransport::placeChildren() {
  const int transportHeight = transport_->sizeHint().height();
  const int captionHeight = captionRowHeight();
  const int inset = kBorder + kPanelPadding;
  const int innerWidth = std::max(0, width() - 2 * inset);
  // The picture takes the panel's width unless the height left by the transport row and
  // the caption is the tighter limit; the panel is no taller than its content.
  const int heightLeft = height() - transportHeight - inset - captionHeight - kBorder;
  // At 640 by 400, with a 40-pixel caption row and a 52-pixel transport, heightLeft is 292 and the
  // picture height is min(343, 292) = 292.
  int pictureHeight = std::max(0, std::min(innerWidth * 9 / 16, heightLeft));
  // Continuing the example: the width is min(610, 292 × 16 / 9 = 519) = 519.
  const int pictureWidth = std::min(innerWidth, pictureHeight * 16 / 9);
  // The + 1 absorbs rounding in the round trip. 519 × 9 / 16 = 291, and without the + 1 the
  // 292-pixel height would lose a row.
  pictureHeight = std::min(pictureHeight, pictureWidth * 9 / 16 + 1);

  // The picture is centred across the inner width; in the example, (610 - 519) / 2 = 45.
  picture_->setGeometry(inset + (innerWidth - pictureWidth) / 2, inset, pictureWidth,
                        pictureHeight);
  const QRect captionRow(inset + kCaptionPadding.left(),
                         inset + pictureHeight + kCaptionPadding.top(),
                         innerWidth - kCaptionPadding.left() - kCaptionPadding.right(),
                         captionHeight - kCaptionPadding.top() - kCaptionPadding.bottom());
  int captionWidth = captionRow.width();
  if (!autoZoomHint_->isHidden()) {
    const QSize hint = autoZoomHint_->sizeHint();
    // QRect::right() is left + width - 1, so right() + 1 is the row's outer edge and the hint ends
    // flush with it. The hint is centred vertically in the row.
    autoZoomHint_->setGeometry(captionRow.right() + 1 - hint.width(),
                               captionRow.top() + (captionRow.height() - hint.height()) / 2,
                               hint.width(), hint.height());
    // The caption gets what the hint leaves; a negative remainder is clamped to 0 below.
    captionWidth -= hint.width();
  }
  caption_->setGeometry(captionRow.left(), captionRow.top(), std::max(0, captionWidth),
                        captionRow.height());
  // The painted panel ends with the bottom border under the caption row, and the transport starts
  // on the next pixel row outside it.
  panel_ = QRect(0, 0, width(), inset + pictureHeight + captionHeight + kBorder);
  transport_->setGeometry(0, panel_.bottom() + 1, width(), transportHeight);
  // Repaints so paintEvent draws the panel at its new size.
  update();
}

void PreviewAndTransport::paintEvent(QPaintEvent*) {
  const EditorPalette& palette = editorPalette();
  QPainter painter(this);
  painter.fillRect(panel_, palette.surface);
  painter.setPen(QPen(palette.rule, kBorder));
  // The half-pixel inset puts the 1-pixel border on the panel's edge pixels.
  painter.drawRect(QRectF(panel_).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace ui::editor::detail
