#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace services {
class AiKeyStore;
}

namespace ui {

class IconGlyph;
class ThemedButton;

// Where the user enters, replaces or removes their own key for the AI provider. It never
// shows a stored key, not even in part: it only knows whether there is one. Empty (zero
// size) until its first read of the store has answered; then a card with the status, a
// note, a masked field and Save (Return in the field does the same), and Remove while a key
// is stored. Its texts are fixed English. The panel does not read the store again after a
// save or a removal; a failed write or removal changes nothing on the panel.
//
// Children carry the object names "byokey-panel", "byokey-status", "byokey-clear",
// "byokey-field" and "byokey-save". Main thread only.
class BYOKeyPanel : public QWidget {
 public:
  // `store` must outlive every operation the panel starts on it (the program's key store
  // lives as long as the program).
  explicit BYOKeyPanel(services::AiKeyStore& store, QWidget* parent = nullptr);

  bool loading() const { return loading_; }
  bool hasKey() const { return hasKey_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildLayout();
  void sync();
  void save();
  void remove();

  services::AiKeyStore& store_;
  bool loading_ = true;
  bool hasKey_ = false;
  bool readStarted_ = false;

  QWidget* card_{};
  IconGlyph* icon_{};
  QLabel* status_{};
  ThemedButton* remove_{};
  QLineEdit* field_{};
  ThemedButton* save_{};
};

}  // namespace ui
