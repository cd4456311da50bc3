/*
 * Builds the source-choice dialog and opens it over a window. The dialog has a header (title and
 * region button) above a scrolling grid with one PickerTile per source the store lists when it is
 * built. A tile click hands the source to the store and closes. The region button closes first and
 * then starts the store's region pick. The dialog deletes itself on close, so the reference
 * showSourcePicker returns holds only while it is open.
 */
#include "ui/palette/source_picker.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QScreen>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/recorder/recorder_store.h"
#include "ui/kit/appearance.h"
#include "ui/kit/async_action.h"
#include "ui/kit/guarded.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/themed_button.h"
#include "ui/l10n/app_localizations.h"
#include "ui/palette/picker_tile.h"
#include "ui/palette/source_grid.h"

namespace ui::palette::detail {
namespace {

constexpr int kPadding = 16;
constexpr QSize kSize(640, 520);

}  // namespace

SourcePicker::SourcePicker(std::shared_ptr<core::RecorderStore> store, QWidget* parent)
    : QDialog(parent), store_(std::move(store)) {
  setWindowTitle(l10n().pickerTitle());
  // Deleted once closed, so neither the caller nor the parent frees it, and any reference to it
  // goes stale after close.
  setAttribute(Qt::WA_DeleteOnClose);
  buildLayout();
}

void SourcePicker::buildLayout() {
  const BrevantaTheme& theme = currentTheme();
  auto* title = new QLabel(l10n().pickerTitle());
  title->setTextFormat(Qt::PlainText);
  title->setFont(theme.textStyle(theme.typeScale.titleMedium).font());
  title->setWordWrap(true);  // beside the button, when the dialog is made narrow
  region_ = new ThemedButton(ButtonVariant::outlined, l10n().selectRegion());
  region_->setLeadingIcon(MaterialIcon::crop, 16);
  region_->setAccessibleName(l10n().selectRegion());
  QObject::connect(region_, &QAbstractButton::clicked, this,
                   guarded([this](bool) { pickRegion(); }, "select region"));

  auto* header = new QHBoxLayout;
  header->setContentsMargins(0, 0, 0, 0);
  header->addWidget(title, 1);
  header->addWidget(region_);

  grid_ = new SourceGrid;
  // A snapshot: sources the store lists later appear only when a new picker is built.
  for (const core::CaptureSource& source : store_->sources()) {
    auto* tile = new PickerTile(store_, source);
    // The tile pointer holds for the connection's life: the grid owns the tile, and the grid lives
    // inside this dialog.
    QObject::connect(tile, &QAbstractButton::clicked, this, guarded([this, tile](bool) {
                       store_->select(tile->source());
                       close();
                     }, "select source"));
    grid_->addTile(tile);
  }
  QScrollArea* scroll = scrollArea(grid_);
  // Both are left unfilled so the dialog's background shows behind the tiles.
  scroll->viewport()->setAutoFillBackground(false);
  grid_->setAutoFillBackground(false);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(12);
  column->addLayout(header);
  column->addWidget(scroll, 1);
}

void SourcePicker::pickRegion() {
  // The parent is taken before close because this dialog deletes itself after closing, so the
  // region action is tied to the parent window instead.
  QWidget* owner = parentWidget();
  close();
  // The drag is the host's; the palette follows the store when a region comes back.
  ui::runAction(owner, store_->pickRegion(), "region pick");
}

SourcePicker& showSourcePicker(std::shared_ptr<core::RecorderStore> store, QWidget& over) {
  QWidget& window = *over.window();
  auto* picker = new SourcePicker(std::move(store), &window);
  picker->setWindowModality(Qt::WindowModal);
  // A window of its own, wider than the palette's: centred over it, and kept on its screen.
  const QRect screen = window.screen()->availableGeometry();
  // Never larger than the available area: on a 1280 × 480 area the size becomes 640 × 480.
  const QSize size = kSize.boundedTo(screen.size());
  const QPoint corner = window.geometry().center() - QPoint(size.width() / 2, size.height() / 2);
  picker->resize(size);
  // Clamped so the whole dialog stays on screen. right() + 1 is the area's outer edge, so on a
  // 0–1279 area a 640-wide dialog whose corner lands at x = 900 moves to x = 640.
  picker->move(std::clamp(corner.x(), screen.left(), screen.right() + 1 - size.width()),
               std::clamp(corner.y(), screen.top(), screen.bottom() + 1 - size.height()));
  picker->show();
  return *picker;
}

}  // namespace ui::palette::detail
