#include "ui/palette/recorder_palette.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/recorder/recorder_store.h"
#include "ui/kit/progress_spinner.h"
#include "ui/palette/palette.h"
#include "ui/palette/permission_walkthrough.h"

namespace ui {

using core::RecorderPhase;
using palette::detail::Palette;
using palette::detail::PermissionWalkthrough;

RecorderPalette::RecorderPalette(std::shared_ptr<core::RecorderStore> store,
                                 Navigation& navigation, QWidget* parent)
    : QWidget(parent), store_(std::move(store)) {
  buildLayout(navigation);
  sync();
}

RecorderPalette::~RecorderPalette() = default;

void RecorderPalette::buildLayout(Navigation& navigation) {
  progress_ = new QWidget;
  auto* centred = new QVBoxLayout(progress_);
  spinner_ = new ProgressSpinner;
  centred->addWidget(spinner_, 0, Qt::AlignCenter);
  walkthrough_ = new PermissionWalkthrough(store_);
  palette_ = new Palette(store_, navigation);

  bodies_ = new QStackedWidget;
  for (QWidget* body : std::initializer_list<QWidget*>{progress_, walkthrough_, palette_}) {
    bodies_->addWidget(body);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->addWidget(bodies_);
}

QWidget* RecorderPalette::body() const { return bodies_->currentWidget(); }

void RecorderPalette::sync() {
  // Only the body on screen follows the store; another one catches up as it is shown.
  switch (store_->phase()) {
    case RecorderPhase::checking:
      bodies_->setCurrentWidget(progress_);
      break;
    case RecorderPhase::needsPermission:
      walkthrough_->sync();
      bodies_->setCurrentWidget(walkthrough_);
      break;
    case RecorderPhase::idle:
    case RecorderPhase::recording:
    case RecorderPhase::saving:
      palette_->sync();
      bodies_->setCurrentWidget(palette_);
      break;
  }
}

}  // namespace ui
