/*
 * Lays out the editor's body by hand. Every setter and every resize call arrange(). It decides
 * from the area's width whether each side column stands inline or behind a rib, then places the
 * centre, the ribs and the columns, and finally tells onCentreCovered_ how much of the centre the
 * open drawers hide. The bin and the rail are held as QPointer, so a deleted column counts as
 * absent.
 */
#include "ui/editor/work_area.h"

#include <algorithm>
#include <utility>

#include "ui/editor/drawer_rib.h"
#include "ui/kit/guarded.h"
#include "ui/l10n/app_localizations.h"

namespace ui::editor::detail {
namespace {

// A side column's width as a layout would give it: its size hint within its limits.
int preferredWidth(const QWidget* column) {
  // A column that is absent takes no width.
  if (column == nullptr) return 0;
  // Example: hint 300, minimum 320, maximum 400 gives 320.
  return column->sizeHint().expandedTo(column->minimumSize()).boundedTo(column->maximumSize()).width();
}

}  // namespace

WorkArea::WorkArea(QWidget* centre, std::function<void()> onToggleBin,
                   std::function<void()> onToggleRail, QWidget* parent)
    : QWidget(parent),
      centre_(centre),
      binRib_(new DrawerRib(l10n().benchReelBin(), RibSide::left, this)),
      railRib_(new DrawerRib(l10n().benchTranscriptTab(), RibSide::right, this)) {
  centre_->setParent(this);
  connect(binRib_, &QAbstractButton::clicked, this,
          guarded([toggle = std::move(onToggleBin)](bool) { toggle(); }, "bin drawer"));
  connect(railRib_, &QAbstractButton::clicked, this,
          guarded([toggle = std::move(onToggleRail)](bool) { toggle(); }, "rail drawer"));
}

void WorkArea::setBinColumn(QWidget* bin) {
  bin_ = bin;
  bin_->setParent(this);
  arrange();
}

void WorkArea::setRail(QWidget* rail) {
  rail_ = rail;
  rail_->setParent(this);
  arrange();
}

void WorkArea::setBinOpen(bool open) {
  if (open == binOpen_) return;
  binOpen_ = open;
  arrange();
}

void WorkArea::setRailOpen(bool open) {
  if (open == railOpen_) return;
  railOpen_ = open;
  arrange();
}

void WorkArea::setOnCentreCovered(std::function<void(int left, int right)> onCentreCovered) {
  onCentreCovered_ = std::move(onCentreCovered);
  arrange();
}

void WorkArea::resizeEvent(QResizeEvent*) { arrange(); }

void WorkArea::arrange() {
  const int w = width();
  const int h = height();
  // Example: at 1000 px the bin is inline (900 or more) and the rail is not (under 1200), so only
  // the rail's rib shows.
  const bool binInline = w >= kBinInlineFrom;
  const bool railInline = w >= kRailInlineFrom;
  const int binWidth = preferredWidth(bin_);
  const int railWidth = preferredWidth(rail_);

  binRib_->setVisible(!binInline);
  railRib_->setVisible(!railInline);
  binRib_->setGeometry(0, 0, DrawerRib::kWidth, h);
  railRib_->setGeometry(w - DrawerRib::kWidth, 0, DrawerRib::kWidth, h);

  const int left = binInline ? binWidth : DrawerRib::kWidth;
  const int right = railInline ? w - railWidth : w - DrawerRib::kWidth;
  // Zero is the floor, so the width never goes negative when the columns are wider than the area.
  centre_->setGeometry(left, 0, std::max(0, right - left), h);

  // Drawers lie over the centre column, the bin's over the rail's.
  if (rail_) {
    rail_->setVisible(railInline || railOpen_);
    // Inline, the rail starts at `right`; as a drawer, it ends at `right`, which is the left edge
    // of its rib.
    rail_->setGeometry(right - (railInline ? 0 : railWidth), 0, railWidth, h);
    rail_->raise();
  }
  if (bin_) {
    bin_->setVisible(binInline || binOpen_);
    bin_->setGeometry(binInline ? 0 : DrawerRib::kWidth, 0, binWidth, h);
    // The bin is raised after the rail, so it ends up on top.
    bin_->raise();
  }
  if (onCentreCovered_) {
    // A drawer starts at its rib, which is the centre's edge.
    onCentreCovered_(bin_ && !binInline && binOpen_ ? binWidth : 0,
                     rail_ && !railInline && railOpen_ ? railWidth : 0);
  }
}

}  // namespace ui::editor::detail
