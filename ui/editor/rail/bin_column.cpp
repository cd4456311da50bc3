/*
 * Builds the reel bin column: a heading, a caption, the BinList of offered segments and a ruled
 * footnote. BinModel reads its rows straight from store.bin(). BinItem paints each row from a
 * callback that supplies the segment, its cached thumbnail and whether it is pressed. BinList
 * reports paints, presses and drag starts through hooks. Before each paint the column requests
 * thumbnails for the visible rows, a press sets pressedRow_ for the highlight, and dragOf builds
 * the drag. Thumbnails are cached by row in thumbnails_, and each request takes a new generation
 * so that only a row's latest answer is kept.
 */
#include "ui/editor/rail/bin_column.h"

#include <cmath>
#include <utility>

#include <QApplication>
#include <QDrag>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/editor/add_from_bin.h"
#include "ui/editor/bin_segment_mime.h"
#include "ui/editor/rail/bin_item.h"
#include "ui/editor/rail/rail_list.h"
#include "ui/editor/ruled_footnote.h"
#include "ui/editor/soft_text.h"
#include "ui/editor/time_format.h"
#include "ui/kit/appearance.h"
#include "ui/kit/async_action.h"
#include "ui/kit/paragraph.h"
#include "ui/l10n/app_localizations.h"

namespace ui::editor::detail {

namespace {

constexpr int kWidth = 196;
constexpr QMargins kPadding{14, 16, 14, 16};
constexpr int kFootnoteMargin = 14;
constexpr int kFootnotePadding = 11;
constexpr int kDragWidth = 120;

// The list of offered segments. It asks for thumbnails before it paints, knows which item a
// press is on and where, and starts the drag itself: Qt's list view drags only selected
// items, and this list selects nothing.
class BinList final : public RailList {
 public:
  struct Hooks {
    std::function<void()> beforePaint;
    std::function<void(std::optional<int> row)> pressed;
    std::function<std::unique_ptr<QDrag>(int row, QPoint pressOffset)> dragOf;
  };

  BinList(std::function<void(int row)> activate, Hooks hooks, QWidget* parent)
      : RailList(std::move(activate), parent), hooks_(std::move(hooks)) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    hooks_.beforePaint();
    RailList::paintEvent(event);
  }

  void mousePressEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    press_.reset();
    dragged_ = false;
    // Only a left press on an item can start a drag; the offset is taken from the item's top-left
    // so the drag image can keep the same position under the pointer.
    if (index.isValid() && event->button() == Qt::LeftButton) {
      press_ = Press{index.row(), at, at - visualRect(index).topLeft()};
    }
    // Every press reports, so a press on empty space clears the highlight.
    hooks_.pressed(index.isValid() ? std::optional<int>(index.row()) : std::nullopt);
    RailList::mousePressEvent(event);
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    // A drag starts once the pointer, with the left button still held, has moved at least the
    // platform's drag distance from the press, measured as Manhattan length.
    if (press_ && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - press_->at).manhattanLength() >=
            QApplication::startDragDistance()) {
      const Press press = *press_;
      // Clearing press_ before the drag runs keeps later moves from starting another drag, and
      // dragged_ marks the coming release as no click.
      press_.reset();
      dragged_ = true;
      // The highlight is cleared before exec, which blocks until the drop.
      hooks_.pressed(std::nullopt);
      if (std::unique_ptr<QDrag> drag = hooks_.dragOf(press.row, press.offset)) {
        // Qt deletes the drag when it ends.
        drag.release()->exec(Qt::CopyAction);
      }
      // Returning skips the base class's handling of this move.
      return;
    }
    RailList::mouseMoveEvent(event);
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    hooks_.pressed(std::nullopt);
    press_.reset();
    // The release that ends a drag is no click, wherever it lands.
    if (std::exchange(dragged_, false)) {
      event->accept();
      return;
    }
    RailList::mouseReleaseEvent(event);
  }

 private:
  struct Press {
    int row;
    QPoint at;      // in the viewport
    QPoint offset;  // within the item
  };

  Hooks hooks_;
  std::optional<Press> press_;
  bool dragged_ = false;
};

}  // namespace

// One row per offered segment of the store's bin.
class BinModel final : public StoreRowsModel<core::BinSegment> {
 public:
  BinModel(const core::StoryboardStore& store, QObject* parent)
      : StoreRowsModel([&store]() -> const auto& { return store.bin(); }, parent) {}

  QVariant data(const QModelIndex& index, int role) const override {
    const core::BinSegment* segment = at(index.row());
    // Rows beyond the bin have no data.
    if (segment == nullptr) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(segment->title);
    if (role == Qt::AccessibleTextRole) {
      // The accessible text joins the title, the formatted length and the label, separated by
      // commas.
      return QString::fromStdString(segment->title) + QStringLiteral(", ") +
             tc(segment->outMs - segment->inMs) + QStringLiteral(", ") +
             QString::fromStdString(segment->label);
    }
    return {};
  }
};

BinColumn::BinColumn(std::shared_ptr<core::StoryboardStore> store, QWidget* parent)
    : QWidget(parent), store_(std::move(store)) {
  setFixedWidth(kWidth);
  buildLayout();
  sync();
}

BinColumn::~BinColumn() = default;

void BinColumn::buildLayout() {
  const AppLocalizations& texts = l10n();
  model_ = new BinModel(*store_, this);
  auto* list = new BinList(
      [this](int row) { activate(row); },
      {.beforePaint = [this] { requestVisibleThumbnails(); },
       .pressed =
           [this](std::optional<int> row) {
             // Reporting the same row again changes nothing and skips the repaint.
             if (row == pressedRow_) return;
             pressedRow_ = row;
             // The whole viewport is repainted so that both the old and the new pressed rows
             // redraw.
             list_->viewport()->update();
           },
       .dragOf = [this](int row, QPoint offset) { return dragOf(row, offset); }},
      this);
  list_ = list;
  list_->setModel(model_);
  list_->setItemDelegate(new BinItem(
      [this](int row) -> BinItem::Item {
        const core::BinSegment* segment = model_->at(row);
        // A null segment makes BinItem::paint skip the row.
        if (segment == nullptr) return {nullptr, {}, false};
        const auto at = static_cast<std::size_t>(row);
        // A row beyond the thumbnail cache is given a null image, which is painted as the blank
        // box.
        return {segment, at < thumbnails_.size() ? thumbnails_[at].image : QImage(),
                pressedRow_ == row};
      },
      list_));
  list_->setUniformItemSizes(true);
  list_->setMouseTracking(true);
  list_->viewport()->setAttribute(Qt::WA_Hover);
  list_->setAccessibleName(texts.benchReelBin());

  auto* column = new QVBoxLayout(this);
  // The hairline along the right edge lies outside the padding.
  column->setContentsMargins(kPadding.left(), kPadding.top(), kPadding.right() + 1,
                             kPadding.bottom());
  column->setSpacing(0);
  column->addWidget(new Paragraph(texts.benchReelBin(), [] {
    return editorPalette().serif(14, std::nullopt, std::nullopt, std::nullopt, 500);
  }, this));
  column->addSpacing(3);
  column->addWidget(new Paragraph(texts.benchBinCaption(), [] { return softText(11, 1.45); }, this));
  column->addSpacing(14);
  column->addWidget(list_, 1);
  column->addSpacing(kFootnoteMargin);
  column->addWidget(new RuledFootnote(texts.benchBinFootnote(), kFootnotePadding,
                                      [] { return softText(10.5, 1.5); }, this));
}

void BinColumn::sync() {
  // The bin changes only when the store scans again; a row keeps its thumbnail while it
  // shows the same segment.
  if (static_cast<std::size_t>(model_->count()) != store_->bin().size()) model_->reset();
  // Resizing keeps the entries already there; new rows start with no request and a null image.
  thumbnails_.resize(store_->bin().size());
  list_->viewport()->update();
}

void BinColumn::requestVisibleThumbnails() {
  const QRect visible = list_->viewport()->rect();
  // Every row is checked, but a request is sent only for rows whose rectangle meets the viewport.
  for (int row = 0; row < model_->count(); ++row) {
    const core::BinSegment* segment = model_->at(row);
    if (segment == nullptr || row >= static_cast<int>(thumbnails_.size())) continue;
    if (!list_->visualRect(model_->index(row)).intersects(visible)) continue;
    Thumbnail& thumbnail = thumbnails_[static_cast<std::size_t>(row)];
    // The comparison is on the whole segment value, so a row that now shows another segment asks
    // again, while a row showing the same segment never repeats its request.
    if (thumbnail.requestedFor == *segment) continue;
    thumbnail.requestedFor = *segment;
    // The row's entry and the column counter take the same new value; because the answer checks
    // the row's entry, a later request for this row discards this one's answer.
    const std::uint64_t generation = thumbnail.generation = ++generation_;
    ui::runAction(
        this, store_->binThumb(*segment),
        [this, row, generation](std::optional<engine::ByteBuffer> png) {
          // The bin may have shrunk while the request was pending.
          if (row >= static_cast<int>(thumbnails_.size())) return;
          Thumbnail& answered = thumbnails_[static_cast<std::size_t>(row)];
          if (answered.generation != generation) return;
          answered.image =
              png ? QImage::fromData(png->data(), static_cast<int>(png->size())) : QImage();
          // Only that row's rectangle is repainted.
          list_->viewport()->update(list_->visualRect(model_->index(row)));
        },
        "bin thumbnail");
  }
}

void BinColumn::activate(int row) {
  const core::BinSegment* segment = model_->at(row);
  if (segment == nullptr) return;
  // A row beyond the bin does nothing; otherwise the segment goes to addFromBinWithStatus with the
  // store.
  addFromBinWithStatus(*store_, *segment);
}

std::unique_ptr<QDrag> BinColumn::dragOf(int row, QPoint pressOffset) const {
  const core::BinSegment* segment = model_->at(row);
  if (segment == nullptr) return nullptr;
  // 120 × 9 / 16 is 67.5, which rounds to 68, so the copy is 120×68 logical pixels.
  const QSize size(kDragWidth, static_cast<int>(std::round(kDragWidth * 9.0 / 16.0)));
  const qreal ratio = list_->devicePixelRatioF();
  // The pixmap is allocated in device pixels (240×136 at ratio 2) and tagged with the ratio, so it
  // is drawn at its logical size without blur.
  QPixmap picture(size * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  {
    QPainter painter(&picture);
    const auto at = static_cast<std::size_t>(row);
    paintBinThumbnail(painter, QRectF(QPointF(), QSizeF(size)),
                      at < thumbnails_.size() ? thumbnails_[at].image : QImage());
  }
  // The drag is returned without being run; BinList releases it and calls exec.
  auto drag = std::make_unique<QDrag>(list_);
  drag->setMimeData(new BinSegmentMime(*segment, pressOffset));
  drag->setPixmap(picture);
  // The copy's corner starts at the item's corner: the pointer keeps the press's offset.
  drag->setHotSpot(pressOffset);
  return drag;
}

void BinColumn::paintEvent(QPaintEvent*) {
  const EditorPalette& palette = editorPalette();
  QPainter painter(this);
  painter.fillRect(rect(), palette.panel);
  // The one-pixel hairline along the right edge, which the layout's extra right margin keeps clear
  // of the children.
  painter.fillRect(QRectF(width() - 1, 0, 1, height()), palette.rule);
}

}  // namespace ui::editor::detail
