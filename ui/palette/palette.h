#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "ui/kit/text_style.h"

class QLabel;

namespace core {
class RecorderStore;
}

namespace ui {
class Navigation;
class ThemedIconButton;
class ToggleRow;
}  // namespace ui

namespace ui::palette::detail {

class HotkeyHints;
class RecordButton;
class SavedCard;
class SourceTile;
class StopButton;

// The palette proper, while the recorder is idle, recording or saving: the header with the
// library and settings, the source, the switches, the transport, the status line, the
// store's notice and error, the take saved last, the hot keys and the recordings folder.
// Every control calls one operation of the store or one opening of `navigation`. Main
// thread only.
class Palette final : public QWidget {
 public:
  // `navigation` must outlive the palette.
  Palette(std::shared_ptr<core::RecorderStore> store, Navigation& navigation,
          QWidget* parent = nullptr);

  // Re-reads the store: enabled, checked, visible and texts of every control.
  void sync();

  // The controls, for tests and screenshots.
  ThemedIconButton& libraryButton() const { return *library_; }
  ThemedIconButton& settingsButton() const { return *settings_; }
  SourceTile& sourceTile() const { return *sourceTile_; }
  ToggleRow& micRow() const { return *mic_; }
  ToggleRow& systemAudioRow() const { return *systemAudio_; }
  ToggleRow& cameraRow() const { return *camera_; }
  RecordButton& recordButton() const { return *record_; }
  StopButton& stopButton() const { return *stop_; }
  ThemedIconButton& pauseButton() const { return *pause_; }
  ThemedIconButton& scrapButton() const { return *scrap_; }
  ThemedIconButton& annotateButton() const { return *annotate_; }
  QLabel& statusLine() const { return *status_; }
  QLabel& noticeText() const { return *notice_; }
  QLabel& errorText() const { return *error_; }
  SavedCard& savedCard() const { return *savedCard_; }
  QLabel& folderText() const { return *folder_; }

 private:
  void buildLayout();
  QWidget* buildHeader();
  QWidget* buildTransport();
  void syncTransport(bool recording);
  void syncStatus();
  // The status line's style for the store's phase, in the installed theme.
  TextStyle statusStyle() const;
  void syncMessages();
  void toggleAnnotate();
  void openSavedTake();

  std::shared_ptr<core::RecorderStore> store_;
  Navigation& navigation_;
  ThemedIconButton* library_{};
  ThemedIconButton* settings_{};
  SourceTile* sourceTile_{};
  ToggleRow* mic_{};
  ToggleRow* systemAudio_{};
  ToggleRow* camera_{};
  // What the microphone and system-audio switches call while they are enabled.
  std::function<void(bool)> micChanged_;
  std::function<void(bool)> systemAudioChanged_;
  QWidget* recordingControls_{};
  ThemedIconButton* pause_{};
  StopButton* stop_{};
  ThemedIconButton* scrap_{};
  ThemedIconButton* annotate_{};
  RecordButton* record_{};
  QLabel* status_{};
  QLabel* notice_{};
  QLabel* error_{};
  SavedCard* savedCard_{};
  HotkeyHints* hints_{};
  QLabel* folder_{};
};

}  // namespace ui::palette::detail
