// The store's life cycle, its queries, the edit frame, undo and redo, and the status line.
#include "core/editor/storyboard_store.h"

#include <algorithm>
#include <functional>
#include <utility>

#include <QTimer>

#include "base/errors.h"
#include "base/json_fields.h"
#include "core/model/sidecar_editor.h"
#include "core/project_file_lane.h"

namespace core {

std::shared_ptr<StoryboardStore> StoryboardStore::create(std::shared_ptr<CaptureChannel> capture,
                                                         std::string sidecarPath,
                                                         std::shared_ptr<PlayerChannel> player) {
  auto store = std::make_shared<StoryboardStore>(Passkey{}, std::move(capture),
                                                 std::move(sidecarPath), std::move(player));
  // The player client holds its handlers beyond any one call; a weak reference lets the
  // store go while the client's registration still names it.
  std::weak_ptr<StoryboardStore> weak = store;
  // Registering these handlers replaces whatever an earlier store registered with the player.
  store->player_->setEventHandlers(
      [weak](std::int64_t ms) {
        if (auto self = weak.lock()) self->onPlayerPosition(ms);
      },
      [weak] {
        if (auto self = weak.lock()) self->onPlayerEnded();
      });
  return store;
}

StoryboardStore::StoryboardStore(Passkey, std::shared_ptr<CaptureChannel> capture,
                                 std::string sidecarPath, std::shared_ptr<PlayerChannel> player)
    : capture_(std::move(capture)), sidecarPath_(std::move(sidecarPath)),
      player_(std::move(player)) {}

StoryboardStore::~StoryboardStore() = default;

QCoro::Task<void> StoryboardStore::load() {
  // Holding a strong reference keeps the store alive across the await below.
  auto self = shared_from_this();
  std::function<std::unique_ptr<Sidecar>()> job = [path = sidecarPath_] {
    return std::make_unique<Sidecar>(SidecarEditor::read(path));
  };
  std::unique_ptr<Sidecar> read = co_await projectFileLane().onBackground(std::move(job));
  // The first kept segment is found before the store takes the sidecar. If listing the cut throws,
  // sidecar_ stays null and the store stays unloaded.
  const std::vector<Segment*> keptSegments = Storyboard(*read).kept();
  selectedId_ = keptSegments.empty() ? std::nullopt : std::optional(keptSegments.front()->id);
  sidecar_ = std::move(read);
  // The cues are new objects, so views holding cues by revision and index must refresh.
  ++cuesRevision_;
  notifyListeners();
}

const Sidecar& StoryboardStore::sidecar() const {
  if (!sidecar_) throw base::StateError("The take is not loaded.");
  return *sidecar_;
}

Storyboard StoryboardStore::storyboard() const {
  if (!sidecar_) throw base::StateError("The take is not loaded.");
  return Storyboard(*sidecar_);
}

std::string StoryboardStore::mediaPath() const {
  return SidecarEditor::mediaPathOf(sidecarPath_, sidecar());
}

std::string StoryboardStore::mediaPathFor(const Segment& segment) const {
  // A segment whose "sourceFile" is "b.mp4", in a take whose sidecar lies in /takes, resolves to
  // "/takes/b.mp4".
  if (auto sourceFile = base::json_fields::optionalString(segment.extra, kSourceFileKey)) {
    return SidecarEditor::folderOf(sidecarPath_) + "/" + *sourceFile;
  }
  return mediaPath();
}

RenderSources StoryboardStore::renderSources() const {
  RenderSources sources;
  // One entry per kept segment, in cut order. nullopt marks a segment that plays from the take's
  // own media.
  for (const Segment* segment : kept()) {
    if (segment->isFromOwnMedia()) {
      sources.emplace_back(std::nullopt);
    } else {
      sources.emplace_back(mediaPathFor(*segment));
    }
  }
  return sources;
}

std::optional<SourcePosition> StoryboardStore::locate(std::int64_t outputMs) const {
  return storyboard().locate(outputMs);
}

std::optional<std::int64_t> StoryboardStore::outputMsForSource(std::int64_t sourceMs) const {
  return storyboard().outputMsForSource(sourceMs);
}

std::int64_t StoryboardStore::outputStartOf(const std::string& id) const {
  return storyboard().outputStartOf(id);
}

std::optional<EdgeDrag> StoryboardStore::drag() const {
  if (!drag_) return std::nullopt;
  return drag_->drag;
}

Segment* StoryboardStore::keptSegment(const std::string& id) const {
  for (Segment* segment : kept()) {
    if (segment->id == id) return segment;
  }
  return nullptr;
}

std::int64_t StoryboardStore::clampToCut(std::int64_t outputMs) const {
  const std::int64_t total = totalMs();
  // With a total of 5000, 7000 becomes 4999 and -3 becomes 0. An empty cut always gives 0.
  return total > 0 ? std::clamp<std::int64_t>(outputMs, 0, total - 1) : 0;
}

void StoryboardStore::keepPlayheadInCut() {
  const std::int64_t total = totalMs();
  // Only a playhead past the end is pulled back; an empty cut leaves it untouched.
  if (total > 0 && playheadMs_ >= total) playheadMs_ = total - 1;
}

void StoryboardStore::save() { writeSidecar(sidecar()); }

void StoryboardStore::writeSidecar(const Sidecar& take) {
  try {
    SidecarEditor::write(sidecarPath_, take);
  } catch (...) {
    // The flag is set before rethrowing, so callers that catch still see that the write failed.
    lastSaveFailed_ = true;
    throw;
  }
  lastSaveFailed_ = false;
}

void StoryboardStore::restore(Snapshot snapshot) {
  *sidecar_ = snapshots_.restore(std::move(snapshot));
  ++cuesRevision_;
}

void StoryboardStore::dropUndoStepsBeyondLimit() {
  while (undoStack_.size() > kMaxUndoSteps) undoStack_.pop_front();
}

bool StoryboardStore::mutate(const std::function<void()>& edit) {
  // The before state is taken first, while the sidecar still matches the file on disk. The redo
  // stack is emptied even when the edit then fails.
  Snapshot before = snapshots_.take(sidecar());
  redoStack_.clear();
  markPlanChanged();
  pausePlayback();
  error_.reset();
  bool saved = false;
  try {
    edit();
    save();
    saved = true;
  } catch (...) {
    // Any exception, from the storyboard or from the save, becomes the user-facing error instead
    // of propagating.
    error_ = UserMessage::fromCurrentFailure();
  }
  if (saved) {
    undoStack_.push_back(std::move(before));
    // Only a saved edit may push the oldest step out.
    dropUndoStepsBeyondLimit();
  } else {
    // The storyboard refuses before it changes anything, but a failed save comes after
    // the change: either way memory goes back to what the file holds.
    restore(std::move(before));
  }
  keepPlayheadInCut();
  notifyListeners();
  return saved;
}

void StoryboardStore::travel(std::deque<Snapshot>& from, std::deque<Snapshot>& to) {
  if (from.empty()) return;
  // The current state is snapshotted first, so it can be pushed onto the opposite stack once the
  // write succeeds.
  Snapshot current = snapshots_.take(sidecar());
  Sidecar restored = snapshots_.restore(from.back());
  try {
    // The restored sidecar is written before anything in memory changes. A failure therefore
    // leaves the take and the stacks unchanged; only the snapshots' sharing base has moved.
    writeSidecar(restored);
  } catch (...) {
    // Nothing has moved yet: the take and both stacks stay as they were.
    error_ = UserMessage::fromCurrentFailure();
    notifyListeners();
    throw;
  }
  from.pop_back();
  // The state being left becomes the step that the opposite command brings back.
  to.push_back(std::move(current));
  *sidecar_ = std::move(restored);
  ++cuesRevision_;
  markPlanChanged();
  pausePlayback();
  keepPlayheadInCut();
  notifyListeners();
}

void StoryboardStore::undo() { travel(undoStack_, redoStack_); }

void StoryboardStore::redo() { travel(redoStack_, undoStack_); }

void StoryboardStore::toggleShowDeleted() {
  showDeleted_ = !showDeleted_;
  notifyListeners();
}

void StoryboardStore::setStatus(std::string text) {
  status_ = std::move(text);
  // The timer is created on first use and reused for every later status.
  if (!statusTimer_) {
    statusTimer_ = std::make_unique<QTimer>();
    statusTimer_->setSingleShot(true);
    // The timer belongs to the store, so it never fires after the store is gone.
    QObject::connect(statusTimer_.get(), &QTimer::timeout, [this] {
      status_.reset();
      notifyListeners();
    });
  }
  // Starting a running single-shot timer restarts it, so each new status gets the full period.
  statusTimer_->start(kStatusPeriod);
  notifyListeners();
}

}  // namespace core
