#include "ui/editor/rail/right_rail.h"

#include <utility>

#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/editor/rail/rail_tabs.h"
#include "ui/editor/rail/suggestions.h"
#include "ui/editor/rail/transcript.h"
#include "ui/editor/transcription_notice.h"
#include "ui/kit/appearance.h"

namespace ui::editor::detail {

namespace {

constexpr int kWidth = 272;
constexpr QMargins kTabStripPadding{16, 15, 16, 0};

// The tab strip's box: a hairline along its bottom edge.
class TabStrip final : public QWidget {
 public:
  explicit TabStrip(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(QRectF(0, height() - 1, width(), 1), editorPalette().rule);
  }
};

}  // namespace

RightRail::RightRail(std::shared_ptr<core::StoryboardStore> store, QWidget* parent)
    : QWidget(parent), store_(std::move(store)) {
  setFixedWidth(kWidth);
  buildLayout();
  sync();
}

void RightRail::buildLayout() {
  auto* strip = new TabStrip(this);
  auto* stripRow = new QHBoxLayout(strip);
  // The hairline is the strip's last pixel.
  stripRow->setContentsMargins(kTabStripPadding.left(), kTabStripPadding.top(),
                               kTabStripPadding.right(), 1);
  tabs_ = new RailTabs(strip);
  stripRow->addWidget(tabs_, 1, Qt::AlignLeft | Qt::AlignBottom);

  pages_ = new QStackedWidget(this);
  transcript_ = new Transcript(store_, pages_);
  suggestions_ = new Suggestions(store_, pages_);
  pages_->addWidget(transcript_);
  pages_->addWidget(suggestions_);

  auto* column = new QVBoxLayout(this);
  // The hairline along the left edge.
  column->setContentsMargins(1, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(strip);
  column->addWidget(pages_, 1);
}

void RightRail::setShowSuggestions(bool showSuggestions) {
  if (showSuggestions == showSuggestions_) return;
  showSuggestions_ = showSuggestions;
  tabs_->setShowSuggestions(showSuggestions);
  pages_->setCurrentWidget(showSuggestions ? static_cast<QWidget*>(suggestions_) : transcript_);
  // The tab that comes into view shows the store as it is now.
  binding_.schedule();
}

void RightRail::setSelectedCue(std::optional<CueSelection> selected) {
  transcript_->setSelectedCue(std::move(selected));
}

void RightRail::setOnTab(std::function<void(bool)> onTab) { tabs_->setOnTab(std::move(onTab)); }

void RightRail::setOnSelectCue(std::function<void(std::optional<CueSelection>)> onSelectCue) {
  transcript_->setOnSelectCue(std::move(onSelectCue));
}

void RightRail::sync() {
  tabs_->setTranscriptionNote(transcriptionNote(*store_));
  // Only the tab in view follows the store; the other catches up when it is shown.
  if (showSuggestions_) {
    suggestions_->sync();
  } else {
    transcript_->sync();
  }
}

void RightRail::paintEvent(QPaintEvent*) {
  const EditorPalette& palette = editorPalette();
  QPainter painter(this);
  painter.fillRect(rect(), palette.surface);
  painter.fillRect(QRectF(0, 0, 1, height()), palette.rule);
}

}  // namespace ui::editor::detail
