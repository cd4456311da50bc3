#pragma once

#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

#include "core/editor/storyboard_store.h"
#include "ui/kit/store_binding.h"

class QAction;
class QLabel;
class QMenu;


namespace ui {
class ElidedLabel;
class ThemedIconButton;
}  // namespace ui

namespace ui::editor::detail {

class HandOffPill;
class UnderlineAction;

// Where the editor's back button leads: the name of the screen below it ("Library" or the
// program's name) and how to get there.
struct BackTarget {
  QString label;
  std::function<void()> leave;
};

// The editor's header: the back button, the take's title and its meta line, then Tighten
// (while there are suggestions), Look, Undo, the menu (transcribe, AI assist, preview,
// deleted segments) and the hand-off pill. It follows the store by itself; Look and AI
// assist are the screen's, through the callbacks.
class HeaderRow : public QWidget {
 public:
  HeaderRow(std::shared_ptr<core::StoryboardStore> store, BackTarget back,
            std::function<void()> onToggleLook, std::function<void()> onAiAssist,
            QWidget* parent = nullptr);

  // The menu's entries in their order, for tests and for people who want them listed.
  QMenu& menu() const { return *menu_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildLayout(const BackTarget& back);
  void buildMenu();
  void sync();
  void preview();
  // The store's tightenCount, counted again only when the transcript or the cut changed:
  // counting reads every cue, and a playhead move during playback changes neither.
  std::int64_t suggestionCount();

  std::shared_ptr<core::StoryboardStore> store_;
  std::function<void()> onToggleLook_;
  std::function<void()> onAiAssist_;

  // What the suggestions were last counted on.
  struct CountedOn {
    std::uint64_t cuesRevision;
    std::vector<core::RenderSpan> plan;
    core::RenderSources sources;
    bool operator==(const CountedOn&) const = default;
  };
  std::optional<CountedOn> countedOn_;
  std::int64_t suggestions_ = 0;

  ElidedLabel* title_{};
  QLabel* meta_{};
  UnderlineAction* tighten_{};
  QWidget* tightenGap_{};
  UnderlineAction* look_{};
  UnderlineAction* undo_{};
  ThemedIconButton* menuButton_{};
  QMenu* menu_{};
  QAction* transcribe_{};
  QAction* aiAssist_{};
  QAction* preview_{};
  QAction* deleted_{};
  HandOffPill* pill_{};
  StoreBinding binding_{*store_, this, [this] { sync(); }};  // ends first
};

}  // namespace ui::editor::detail
