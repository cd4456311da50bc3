#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "core/channels/capture_channel.h"
#include "core/prefs_store.h"
#include "ui/kit/store_binding.h"
#include "ui/settings/default_key_store.h"
#include "ui/settings/drive_panel.h"

namespace services {
class AiKeyStore;
}

namespace ui {

class SegmentedChoice;
class ToggleRow;

// The settings page: an app bar whose back arrow calls `leave`, over a scrolling column of
// five groups — recording (quality, frame rate, microphone, clean desktop), the global hot
// keys, the AI key panel on `keyStore`, the Drive connection and the problem report. Every
// change goes straight to its store or service; the screen follows the preference store.
// Main thread only.
class SettingsScreen final : public QWidget {
 public:
  SettingsScreen(std::shared_ptr<core::PrefsStore> prefs,
                 std::shared_ptr<core::CaptureChannel> capture,
                 settings::GoogleAuthFactory newAuth, std::function<void()> leave,
                 services::AiKeyStore& keyStore = settings::detail::defaultKeyStoreMarker(),
                 QWidget* parent = nullptr);

 private:
  void buildLayout(settings::GoogleAuthFactory newAuth, std::function<void()> leave,
                   services::AiKeyStore& keyStore);
  QWidget* recordingGroup();
  QWidget* hotkeysGroup();
  QWidget* supportGroup();
  void sync();

  std::shared_ptr<core::PrefsStore> prefs_;
  std::shared_ptr<core::CaptureChannel> capture_;
  SegmentedChoice* quality_{};
  SegmentedChoice* frameRate_{};
  ToggleRow* cleanDesktop_{};
  StoreBinding binding_{*prefs_, this, [this] { sync(); }};
};

}  // namespace ui
