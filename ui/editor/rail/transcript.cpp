/*
 * Builds the transcript tab from a list model over the sidecar's cues, a RailList and a line
 * delegate, and keeps each line's drawn state in step with the store. The delegate pulls each
 * row's cue and state through `lineState`, which maps the cue's start into the cut lazily through
 * `outputStartOf` and caches it in `starts_`. `sync()` resets the model only when the cues'
 * revision changed and clears the cache when the cues or the render plan changed; otherwise it
 * just repaints the viewport. A row's activation runs through `activate`, which reports the new
 * selection and then scrubs the store.
 */
#include "ui/editor/rail/transcript.h"

#include <utility>

#include <QVBoxLayout>

#include "core/editor/storyboard_store.h"
#include "ui/editor/rail/rail_list.h"
#include "ui/editor/ruled_footnote.h"
#include "ui/editor/soft_text.h"
#include "ui/editor/time_format.h"
#include "ui/l10n/app_localizations.h"

namespace ui::editor::detail {

namespace {

constexpr int kFootnoteMargin = 16;
constexpr int kFootnotePadding = 11;
// Lines measured per turn of the event loop while a long transcript is laid out.
constexpr int kLayoutBatch = 60;

}  // namespace

// One row per cue of the sidecar.
class TranscriptModel final : public StoreRowsModel<core::TranscriptCue> {
 public:
  // The lambda keeps a reference to the store; `store_` keeps the store alive for as long as this
  // widget and its child model exist.
  TranscriptModel(const core::StoryboardStore& store, QObject* parent)
      : StoreRowsModel([&store]() -> const auto& { return store.sidecar().cues; }, parent) {}

  QVariant data(const QModelIndex& index, int role) const override {
    const core::TranscriptCue* cue = at(index.row());
    // A row past the end of a list that shrank gives an empty value for every role.
    if (cue == nullptr) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(cue->text);
    if (role == Qt::AccessibleTextRole) {
      // Screen readers hear the cue's start time, as tc formats it, before the text.
      return tc(cue->startMs) + QStringLiteral(" ") + QString::fromStdString(cue->text);
    }
    return {};
  }
};

Transcript::Transcript(std::shared_ptr<core::StoryboardStore> store, QWidget* parent)
    : QWidget(parent), store_(std::move(store)) {
  model_ = new TranscriptModel(*store_, this);
  list_ = new RailList([this](int row) { activate(row); }, this);
  list_->setModel(model_);
  list_->setItemDelegate(new TranscriptLineDelegate(
      [this](int row) -> TranscriptLineDelegate::Line {
        // The state is computed at each paint rather than stored in the model, so a move of the
        // playhead needs only a repaint.
        return {model_->at(row), lineState(row)};
      },
      list_));
  // Batched layout spreads the measuring of a long list over turns of the event loop, kLayoutBatch
  // rows at a time.
  list_->setLayoutMode(QListView::Batched);
  list_->setBatchSize(kLayoutBatch);
  list_->setAccessibleName(l10n().benchTranscriptTab());

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(list_, 1);
  auto* footnote = new QVBoxLayout;
  footnote->setContentsMargins(kFootnoteMargin, kFootnoteMargin, kFootnoteMargin,
                               kFootnoteMargin);
  footnote->addWidget(new RuledFootnote(l10n().benchTranscriptFootnote(), kFootnotePadding,
                                        [] { return softText(11, 1.55); }, this));
  column->addLayout(footnote);
}

Transcript::~Transcript() = default;

void Transcript::setSelectedCue(std::optional<CueSelection> selected) {
  // An unchanged selection skips the repaint.
  if (selected == selected_) return;
  selected_ = std::move(selected);
  list_->viewport()->update();
}

void Transcript::setOnSelectCue(std::function<void(std::optional<CueSelection>)> onSelectCue) {
  onSelectCue_ = std::move(onSelectCue);
}

void Transcript::sync() {
  // `shownRevision_` starts empty, so the first sync always counts as new cues and resets the
  // model.
  const bool newCues = store_->cuesRevision() != shownRevision_;
  std::vector<core::RenderSpan> plan = store_->renderPlan();
  if (newCues || plan != mappedPlan_) {
    mappedPlan_ = std::move(plan);
    // Every entry goes back to unmapped, sized to the cues as they are now.
    starts_.assign(store_->sidecar().cues.size(), {});
  }
  if (newCues) {
    shownRevision_ = store_->cuesRevision();
    model_->reset();
    // The reset lays out and repaints every row, so no separate update is needed.
    return;
  }
  // The cut, the playhead or the selection may have changed: the lines in view take their
  // states afresh.
  list_->viewport()->update();
}

TranscriptLineState Transcript::lineState(int row) const {
  const core::TranscriptCue* cue = model_->at(row);
  if (cue == nullptr) return {};
  return transcriptLineState(outputStartOf(row), store_->playheadMs(),
                             isSelected(static_cast<std::size_t>(row)));
}

std::optional<std::int64_t> Transcript::outputStartOf(int row) const {
  const core::TranscriptCue* cue = model_->at(row);
  if (cue == nullptr) return std::nullopt;
  const auto index = static_cast<std::size_t>(row);
  // A row beyond the cache, which was sized at the last sync, is mapped afresh and not stored.
  if (index >= starts_.size()) return store_->outputMsForSource(cue->startMs);
  MappedStart& start = starts_[index];
  // A cut line's empty result is cached as well; the `mapped` flag tells it apart from a line not
  // yet asked for.
  if (!start.mapped) start = {true, store_->outputMsForSource(cue->startMs)};
  return start.outputMs;
}

bool Transcript::isSelected(std::size_t row) const {
  // A selection made under an earlier cue revision never matches, even when its index is the same.
  return selected_ && selected_->cuesRevision == store_->cuesRevision() && selected_->index == row;
}

void Transcript::activate(int row) {
  const core::TranscriptCue* cue = model_->at(row);
  if (cue == nullptr) return;
  const auto index = static_cast<std::size_t>(row);
  std::optional<CueSelection> next;
  // `next` stays empty when the row was already selected, so the callback receives a deselection.
  if (!isSelected(index)) next = CueSelection{*cue, store_->cuesRevision(), index};
  // Mapped before the callback runs, while `cue` still points into the list read above.
  const std::optional<std::int64_t> outputMs = store_->outputMsForSource(cue->startMs);
  if (onSelectCue_) onSelectCue_(std::move(next));
  // A cut-out line has no output time, so only the selection changes.
  if (outputMs) store_->scrubTo(*outputMs);
}

}  // namespace ui::editor::detail
