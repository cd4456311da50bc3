/*
 * Builds the suggestions tab from two SuggestionBlocks over a footnote, and refreshes both blocks
 * in `sync()`. It reads the number of filler cues and the silence spans from the store and sums
 * the spans' lengths. Each block then gets its heading, its line, and either the store's tighten
 * action or nothing.
 */
#include "ui/editor/rail/suggestions.h"

#include <utility>

#include <QVBoxLayout>

#include "core/editor/storyboard_store.h"
#include "ui/editor/rail/suggestion_block.h"
#include "ui/editor/soft_text.h"
#include "ui/kit/paragraph.h"
#include "ui/l10n/app_localizations.h"

namespace ui::editor::detail {

Suggestions::Suggestions(std::shared_ptr<core::StoryboardStore> store, QWidget* parent)
    : QWidget(parent), store_(std::move(store)) {
  const AppLocalizations& texts = l10n();
  fillers_ = new SuggestionBlock(texts.benchRemoveAll(), this);
  silences_ = new SuggestionBlock(texts.benchCloseThem(), this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 14, 16, 16);
  column->setSpacing(0);
  column->addWidget(fillers_);
  column->addWidget(silences_);
  // The stretch pushes the footnote to the bottom of the tab, whatever the blocks' heights.
  column->addStretch(1);
  column->addWidget(
      new Paragraph(texts.benchSuggestFootnote(), [] { return softText(11, 1.55); }, this));
}

void Suggestions::sync() {
  const AppLocalizations& texts = l10n();
  const auto fillers = static_cast<std::int64_t>(store_->fillerCues().size());
  // Kept as a local value, so the count and the total below come from one read.
  const std::vector<core::SilenceSpan> silences = store_->silenceSpans();
  std::int64_t silentMs = 0;
  // For example, spans 1000–2500 and 4000–4800 sum to 2300 ms, which the silence line shows as 2.3
  // (seconds to one decimal).
  for (const core::SilenceSpan& span : silences) silentMs += span.endMs - span.startMs;
  // Both actions tighten all suggestions at once; each is inert while its own kind has none.
  const auto tighten = [this] { store_->tighten(); };
  // `tighten` captures only `this`; both blocks get their own copy of it.
  fillers_->setContent(texts.benchFillerHeading(fillers), texts.benchFillerSub(),
                 fillers > 0 ? std::function<void()>(tighten) : nullptr);
  silences_->setContent(
      texts.benchSilenceHeading(static_cast<std::int64_t>(silences.size())),
      texts.benchSilenceSub(texts.formatDecimal(silentMs / 1000.0, 1)),
      silences.empty() ? nullptr : std::function<void()>(tighten));
}

}  // namespace ui::editor::detail
