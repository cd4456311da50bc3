#pragma once

#include <memory>
#include <optional>

#include <QWidget>

#include "ui/editor/cue_selection.h"
#include "ui/editor/header_row.h"

namespace core {
class StoryboardStore;
}
namespace engine {
class PlatformViewRegistry;
}
namespace services {
class AiKeyStore;
}

namespace ui {

namespace editor::detail {
class CentreColumn;
class RightRail;
class WorkArea;
}  // namespace editor::detail

// The editor of one take: header, the work area (reel bin, preview over the reel, right
// rail) and the status bar over a loaded storyboard store. Every change goes through the
// store; the screen keeps only view state: the look panel, the rail's tab, the drawers and
// the transcript line selected for cutting. Its keys work wherever the focus is inside it.
// Opening it scans the bin and asks once for the take's peaks; closing it stops the player.
// Main thread only.
class StoryboardScreen : public QWidget {
 public:
  // `store` must be loaded. `views` and `keys` (the program's key store) must outlive the
  // screen; `back` is where its back button leads.
  StoryboardScreen(std::shared_ptr<core::StoryboardStore> store, engine::PlatformViewRegistry& views,
                   services::AiKeyStore& keys, editor::detail::BackTarget back,
                   QWidget* parent = nullptr);
  ~StoryboardScreen() override;

  // View state.
  bool showLook() const { return showLook_; }
  bool showSuggestions() const { return showSuggestions_; }
  bool railOpen() const { return railOpen_; }
  bool binOpen() const { return binOpen_; }
  const std::optional<editor::CueSelection>& selectedCue() const { return selectedCue_; }

  // The transcript line that Backspace cuts (the rail chooses it).
  void setSelectedCue(std::optional<editor::CueSelection> cue);

 protected:
  // The key table, for every widget inside the screen.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildLayout(editor::detail::BackTarget back);
  // Pushes the view state to the children that show it.
  void applyViewState();
  // Runs the key's command; false for keys outside the table.
  bool runKey(int key, Qt::KeyboardModifiers modifiers);
  // Backspace: cuts the selected transcript line, else lifts the selected segment out.
  void lift();

  std::shared_ptr<core::StoryboardStore> store_;
  engine::PlatformViewRegistry& views_;
  services::AiKeyStore& keys_;

  bool showLook_ = false;
  bool showSuggestions_ = false;
  bool railOpen_ = false;
  bool binOpen_ = false;
  std::optional<editor::CueSelection> selectedCue_;

  editor::detail::CentreColumn* centre_{};
  editor::detail::WorkArea* workArea_{};
  editor::detail::RightRail* rail_{};
};

}  // namespace ui
