#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QWidget>

#include "core/channels/capture_channel.h"
#include "core/prefs_store.h"
#include "ui/kit/store_binding.h"
#include "ui/settings/mic_choice.h"


namespace ui {
class ThemedComboBox;
}

namespace ui::settings::detail {

// The microphone row: `micLabel` and a drop-down of the system default and the host's audio
// inputs, showing the stored microphone when the host lists it and the system default
// otherwise (the stored id stays until the user picks). It asks the host for the inputs
// when made and whenever the preferences change; only the latest answer is shown, and the
// entries already shown stay while it waits and when the host cannot list them. Choosing an
// entry stores its id. Main thread only.
class MicPicker final : public QWidget {
 public:
  MicPicker(std::shared_ptr<core::PrefsStore> prefs, std::shared_ptr<core::CaptureChannel> capture,
            QWidget* parent = nullptr);

  ThemedComboBox& dropDown() const { return *dropDown_; }

 private:
  void buildLayout();
  void sync();
  void askForInputs();
  void present();
  void choose(int index);

  std::shared_ptr<core::PrefsStore> prefs_;
  std::shared_ptr<core::CaptureChannel> capture_;
  std::vector<core::AudioInput> inputs_;  // the host's latest answer
  std::uint64_t generation_ = 0;
  std::vector<MicEntry> entries_;  // what the drop-down lists
  ThemedComboBox* dropDown_{};
  StoreBinding binding_{*prefs_, this, [this] { sync(); }};
};

}  // namespace ui::settings::detail
