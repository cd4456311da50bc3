/*
 * Shows the preview picture in one of two modes, chosen on each sync by whether the store has a
 * player loaded. In one mode the host's native player view is shown, with a CornerMask raised over
 * it. In the other a still frame is fetched from the store for each 500 ms step of the playhead
 * and painted here. The look's framing sets the inset and corner radius for both modes, and
 * placePlayerView keeps the native view and its mask on the picture rectangle. A generation
 * counter, bumped by each request and by showing the player, drops stale frame answers.
 */
#include "ui/editor/preview/preview_picture.h"

#include <cmath>
#include <utility>

#include <QPainter>
#include <QPainterPath>

#include "base/numbers.h"
#include "core/channels/player_channel.h"
#include "core/editor/storyboard_store.h"
#include "engine/platform_views.h"
#include "ui/kit/appearance.h"
#include "ui/kit/async_action.h"

namespace ui::editor::detail {

namespace {

constexpr std::int64_t kStepMs = 500;
constexpr qreal kBorderOpacity = 0.16;

// Rounds down to a multiple of kStepMs, so 1250 gives 1000 and 999 gives 500; every playhead in
// one step yields the same key.
std::int64_t stepOf(std::int64_t ms) { return ms - base::floorMod(ms, kStepMs); }

QPainterPath roundedPicture(const QRectF& picture, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(picture, radius, radius);
  return path;
}

// Lies over the player view and paints the ground into the corners that the look rounds
// off, so the native picture gets the same anti-aliased corners as a still frame. It takes
// no pointer events: those belong to the player view.
class CornerMask final : public QWidget {
 public:
  explicit CornerMask(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  void setFraming(const PreviewFraming& framing) {
    if (framing == framing_) return;
    framing_ = framing;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // With no ground or with square corners there is nothing to mask, and the native view shows as
    // it is.
    if (!framing_.ground || framing_.radiusPx <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath corners;
    corners.addRect(rect());
    // The filled region is the whole rectangle minus the rounded picture, so only the four corner
    // slivers take the ground colour.
    painter.fillPath(corners.subtracted(roundedPicture(rect(), framing_.radiusPx)),
                     *framing_.ground);
  }

 private:
  PreviewFraming framing_;
};

}  // namespace

PreviewPicture::PreviewPicture(std::shared_ptr<core::StoryboardStore> store,
                               engine::PlatformViewRegistry& views, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), views_(views) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Together with heightForWidth this lets a layout give the picture 16:9 height, e.g. width 320
  // gives 180.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int PreviewPicture::heightForWidth(int width) const {
  return static_cast<int>(std::round(width * 9.0 / 16.0));
}

void PreviewPicture::sync() {
  const PreviewFraming framing = previewFraming(shownLook(*store_));
  // Only a change of framing moves the native view, so syncs that move just the playhead leave its
  // geometry alone.
  if (framing != framing_) {
    framing_ = framing;
    placePlayerView();
    update();
  }
  if (store_->playerLoaded()) {
    showPlayer();
  } else {
    showStill();
  }
}

void PreviewPicture::showPlayer() {
  // Answers still on their way belong to the still picture that the player replaced; when
  // the player goes, the still picture starts blank again.
  ++generation_;
  requested_.reset();
  shownStepMs_.reset();
  frame_ = QImage();
  if (!playerView_) {
    playerView_ = views_.createView(core::kPlayerViewType, this);
    if (!playerView_) return;  // no host view (a test, say): the blank box stands in
    cornerMask_ = new CornerMask(this);
    placePlayerView();
  }
  // The view is shown and raised only when it was hidden, so repeated syncs during playback do
  // nothing; raise keeps the mask above the view.
  if (playerView_->isHidden()) {
    playerView_->show();
    cornerMask_->show();
    cornerMask_->raise();
  }
}

void PreviewPicture::showStill() {
  if (playerView_ && !playerView_->isHidden()) {
    playerView_->hide();
    cornerMask_->hide();
    update();
  }
  FrameKey key = frameKey();
  // Entering a new step clears the shown frame; within the same step the old frame stays until the
  // new answer replaces it.
  if (key.stepMs != shownStepMs_) {
    shownStepMs_ = key.stepMs;
    frame_ = QImage();
    update();
  }
  // A request goes out only for a new key, and since showPlayer resets requested_, returning from
  // the player always asks again.
  if (key != requested_) requestFrame(std::move(key));
}

PreviewPicture::FrameKey PreviewPicture::frameKey() const {
  FrameKey key{.stepMs = stepOf(store_->playheadMs())};
  if (auto position = store_->locate(store_->playheadMs())) {
    key.mediaPath = store_->mediaPathFor(position->segment);
    // The source step is part of the key, so after an edit the same cut step showing other source
    // time asks again.
    key.sourceStepMs = stepOf(position->sourceMs);
  }
  return key;
}

void PreviewPicture::requestFrame(FrameKey key) {
  requested_ = std::move(key);
  const std::uint64_t generation = ++generation_;
  ui::runAction(
      this, store_->frameAtPlayhead(),
      [this, generation](std::optional<engine::ByteBuffer> png) {
        // Answers to superseded requests, or answers arriving after the player took over, carry an
        // old generation and are dropped.
        if (generation != generation_) return;
        // A missing answer or bytes that do not decode leave a null image, which paintEvent draws
        // as the blank box.
        frame_ = png ? QImage::fromData(png->data(), static_cast<int>(png->size())) : QImage();
        update();
      },
      "preview frame");
}

// One pixel in from every edge, leaving room for the border that paintEvent draws.
QRectF PreviewPicture::boxRect() const { return QRectF(rect()).adjusted(1, 1, -1, -1); }

QRectF PreviewPicture::pictureRect() const {
  const qreal inset = framing_.ground ? framing_.insetPx : 0;
  const QRectF picture = boxRect().adjusted(inset, inset, -inset, -inset);
  // When the inset is larger than half the box (e.g. a 38 px wide box with 24 px on each side) the
  // rectangle is invalid, and an empty one is returned so nothing is drawn.
  return picture.isValid() ? picture : QRectF();
}

void PreviewPicture::placePlayerView() {
  if (!playerView_) return;
  // toAlignedRect rounds outward to whole pixels, as the native view and the mask need integer
  // geometry.
  const QRect picture = pictureRect().toAlignedRect();
  playerView_->setGeometry(picture);
  cornerMask_->setGeometry(picture);
  static_cast<CornerMask*>(cornerMask_)->setFraming(framing_);
}

void PreviewPicture::resizeEvent(QResizeEvent*) { placePlayerView(); }

void PreviewPicture::paintEvent(QPaintEvent*) {
  const EditorPalette& palette = editorPalette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The 1-pixel border, drawn inside the widget's edge.
  painter.setPen(QPen(withOpacity(palette.ink, kBorderOpacity), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  painter.setPen(Qt::NoPen);

  const QRectF box = boxRect();
  if (framing_.ground) painter.fillRect(box, *framing_.ground);
  const QRectF picture = pictureRect();
  // While the player view is visible it covers the picture, so only the border and the ground are
  // painted here.
  if (picture.isEmpty() || (playerView_ && !playerView_->isHidden())) return;
  // Filled shapes rather than a clip, which the raster engine does not anti-alias.
  const qreal radius = framing_.ground ? framing_.radiusPx : 0;
  const QPainterPath shape = roundedPicture(picture, radius);
  if (frame_.isNull()) {
    painter.fillPath(shape, palette.thumbBlank);
    return;
  }
  // The whole frame, scaled to fit and centred.
  QSizeF size = frame_.size();
  // Example: a 1280×720 frame in a 400×300 picture scales to 400×225 and is centred with 37.5 px
  // above and below.
  size.scale(picture.size(), Qt::KeepAspectRatio);
  QRectF target(QPointF(), size);
  target.moveCenter(picture.center());
  QBrush image(frame_);
  // The brush transform maps the image's pixels onto target, so filling any path with this brush
  // draws the scaled frame there.
  image.setTransform(QTransform::fromTranslate(target.x(), target.y())
                         .scale(target.width() / frame_.width(), target.height() / frame_.height()));
  QPainterPath fitted;
  fitted.addRect(target);
  // Intersecting with target keeps the paint to the fitted frame inside the rounded shape; the
  // bands beside it keep the ground or stay unpainted.
  painter.fillPath(shape.intersected(fitted), image);
}

}  // namespace ui::editor::detail
