/*
 * Keeps the microphone drop-down in step with the host's inputs and the stored preference: sync()
 * asks the host for inputs and redraws at once from the last answer, and each answer redraws
 * again. A user's choice goes straight to the preference store, whose change comes back through
 * the binding into sync().
 */
#include "ui/settings/mic_picker.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/kit/async_action.h"
#include "ui/kit/guarded.h"
#include "ui/kit/themed_combo_box.h"
#include "ui/l10n/app_localizations.h"
#include "ui/settings/settings_blocks.h"

namespace ui::settings::detail {
namespace {

constexpr int kPadding = 6;

}  // namespace

MicPicker::MicPicker(std::shared_ptr<core::PrefsStore> prefs,
                     std::shared_ptr<core::CaptureChannel> capture, QWidget* parent)
    : QWidget(parent), prefs_(std::move(prefs)), capture_(std::move(capture)) {
  buildLayout();
  sync();
}

void MicPicker::buildLayout() {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, kPadding, 0, kPadding);
  layout->setSpacing(12);
  QLabel* label = bodyLabel(l10n().micLabel());
  label->setParent(this);
  dropDown_ = new ThemedComboBox(this);
  dropDown_->setAccessibleName(l10n().micLabel());
  layout->addWidget(label, 1, Qt::AlignVCenter);
  layout->addWidget(dropDown_, 0, Qt::AlignVCenter);
  connect(dropDown_, &QComboBox::activated, this,
          guarded([this](int index) { choose(index); }, "choose microphone"));
}

void MicPicker::sync() {
  askForInputs();
  // Presenting right away shows the entries already known while the host answers.
  present();
}

void MicPicker::askForInputs() {
  // Each request takes a new generation number; an answer whose number is no longer the latest is
  // dropped, so a slow reply cannot overwrite a newer one.
  const std::uint64_t generation = ++generation_;
  auto then = [this, generation](std::vector<core::AudioInput> inputs) {
    if (generation != generation_) return;
    inputs_ = std::move(inputs);
    present();
  };
  runAction(this, capture_->audioInputs(), then, "audio inputs");
}

void MicPicker::present() {
  std::vector<MicEntry> entries = micEntries(inputs_, l10n().micSystemDefault());
  // Blocks the drop-down's signals during the rebuild and reselection below, so they don't reach
  // anything connected to them.
  const QSignalBlocker quiet(dropDown_);
  // Rebuilding only on change leaves the list untouched when the host reports the same inputs.
  if (entries != entries_) {
    entries_ = std::move(entries);
    dropDown_->clear();
    for (const MicEntry& entry : entries_) dropDown_->addItem(entry.label);
  }
  const int shown = shownMicEntry(entries_, prefs_->micDeviceId());
  if (dropDown_->currentIndex() != shown) dropDown_->setCurrentIndex(shown);
}

void MicPicker::choose(int index) {
  // Indexes outside the listed entries store nothing.
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  prefs_->setMicDeviceId(entries_[index].id);
}

}  // namespace ui::settings::detail
