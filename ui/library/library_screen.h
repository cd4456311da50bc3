#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "core/library/library_store.h"
#include "ui/kit/store_binding.h"

class QLabel;
class QLineEdit;

namespace core {
class CaptureChannel;
}

namespace ui {

class AppBar;
class ThemedButton;

namespace library::detail {
class CardGrid;
}

// What the library's controls ask of the navigation.
struct LibraryActions {
  std::function<void(const core::LibraryEntry&)> open;  // a card: the take in the editor
  std::function<void()> leave;                          // back, New take: to the palette
};

// Every take of the recordings folder as a card, newest first, with a search over titles
// and transcripts: the app bar (back), the search field, which hands every change to the
// store, New take, and the grid of cards, or, when no take is listed, the empty library's
// text or the no-match text with the query as typed. Scans the store once when made; holds
// nothing of the store's but the takes the grid shows. Main thread only.
class LibraryScreen final : public QWidget {
 public:
  // `capture` answers the cards' thumbnails.
  LibraryScreen(std::shared_ptr<core::LibraryStore> store,
                std::shared_ptr<core::CaptureChannel> capture, LibraryActions actions,
                QWidget* parent = nullptr);

  AppBar& appBar() const { return *appBar_; }
  QLineEdit& searchField() const { return *search_; }
  ThemedButton& newTakeButton() const { return *newTake_; }
  // Shown while no take is listed.
  QLabel& emptyText() const { return *emptyText_; }
  library::detail::CardGrid& grid() const { return *grid_; }

  // Applies what the store notified in this turn now (tests).
  void flush() { binding_.flush(); }

 private:
  void buildLayout();
  void sync();

  const std::shared_ptr<core::LibraryStore> store_;
  const std::shared_ptr<core::CaptureChannel> capture_;
  const LibraryActions actions_;
  AppBar* appBar_{};
  QLineEdit* search_{};
  ThemedButton* newTake_{};
  QLabel* emptyText_{};
  library::detail::CardGrid* grid_{};
  ui::StoreBinding binding_{*store_, this, [this] { sync(); }};
};

}  // namespace ui
