#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "base/change_notifier.h"
#include "base/clock.h"
#include "core/channels/capture_channel.h"
#include "core/channels/player_channel.h"
#include "core/editor/look_settings.h"
#include "core/editor/sidecar_snapshot.h"
#include "core/model/sidecar.h"
#include "core/model/storyboard.h"
#include "core/user_message.h"
#include "services/ai/ai_client.h"

class QTimer;

namespace core {

// At most this many steps can be undone; the undo and redo stacks together never hold more.
inline constexpr std::size_t kMaxUndoSteps = 100;
// An edge trim never makes a segment shorter than this, in milliseconds.
inline constexpr std::int64_t kMinTrimmedSegmentMs = 100;
// How long a status text stays.
inline constexpr std::chrono::milliseconds kStatusPeriod{4000};

// One offer of the editor's bin: a kept segment of another take in the same folder.
struct BinSegment {
  std::string mediaPath;  // the other take's media, full path
  std::int64_t sourceDurationMs = 0;  // that media's length
  std::string title;  // the segment's title, else `label`
  std::string label;  // the other take's AI title, else its media file name
  std::int64_t inMs = 0;  // the span in that media
  std::int64_t outMs = 0;
  bool operator==(const BinSegment&) const = default;
};

// One silence of the transcript: a range [startMs, endMs) of the cut as played.
struct SilenceSpan {
  std::int64_t startMs = 0;
  std::int64_t endMs = 0;
  bool operator==(const SilenceSpan&) const = default;
};

enum class Edge { left, right };

// The edge trim that is running: which kept segment and which of its edges.
struct EdgeDrag {
  std::string clipId;
  Edge edge = Edge::left;
  bool operator==(const EdgeDrag&) const = default;
};

// A video published on Google Drive: the file's id and its share link.
struct PublishedFile {
  std::string id;
  std::string link;
  bool operator==(const PublishedFile&) const = default;
};

// Uploads the rendered file at `path` to Drive under `name` (the hand-off sheet supplies it
// from the Drive publisher). Its failures reach the store as the error text.
using DrivePublish = std::function<QCoro::Task<PublishedFile>(std::string path, std::string name)>;
// What the upload still lacks to sign in, as the message that says so; nothing when it can go
// ahead. Asked before anything is rendered.
using DriveReadiness = std::function<std::optional<UserMessage>()>;

// The editing state of one opened take: its project file and storyboard, the selection,
// the playhead and marks, the undo history and the preview player. Every screen of the
// editor reads it and rebuilds when it notifies; the control server makes one per request.
//
// Every completed edit is written to the project file at once. An edit is one undo step
// (a whole-file snapshot); an edit that fails, in the storyboard or in the save, leaves the
// take in memory and on disk as it was, makes no undo step, empties the redo stack and
// keeps the failure's text in `error`.
//
// Owned by std::shared_ptr (asynchronous operations keep the store alive until they end).
// Main thread only. Output positions (`playheadMs`, marks) are milliseconds of the cut as
// played; source positions milliseconds of a segment's media.
class StoryboardStore final : public base::ChangeNotifier,
                              public std::enable_shared_from_this<StoryboardStore> {
  struct Passkey {};

 public:
  // Makes a store for the sidecar at `sidecarPath` that drives `player` and takes the
  // player's events away from any earlier store. Nothing is read until load().
  static std::shared_ptr<StoryboardStore> create(std::shared_ptr<CaptureChannel> capture,
                                                 std::string sidecarPath,
                                                 std::shared_ptr<PlayerChannel> player);
  StoryboardStore(Passkey, std::shared_ptr<CaptureChannel> capture, std::string sidecarPath,
                  std::shared_ptr<PlayerChannel> player);
  ~StoryboardStore() override;
  StoryboardStore(const StoryboardStore&) = delete;
  StoryboardStore& operator=(const StoryboardStore&) = delete;

  // Life cycle.

  // Reads the sidecar off the main thread (projectFileLane) and selects the first kept
  // segment. Throws what reading throws (and the storyboard's failure when its cut cannot
  // be listed); the store then stays unloaded.
  QCoro::Task<void> load();
  // Stops the preview (without waiting for the host) and forgets its plan; a pending
  // togglePlay no longer touches the store. The editor calls it when it closes.
  void disposePlayer();

  // History. Both restore a whole snapshot (results saved since it was taken, such as a
  // transcript, are rolled back with it), save it and pause playback. A failed save leaves
  // the store as it was, keeps the failure in `error` and throws it.
  void undo();
  void redo();

  // Selection, playhead and marks.

  // Selects `id` and moves the playhead to its start (0 when it is not in the cut); the
  // player is not moved.
  void select(std::string id);
  // Moves the playhead, clamped into the cut, and selects the segment under it.
  void setPlayhead(std::int64_t outputMs);
  // setPlayhead, then seeks the player when it holds a plan (without waiting).
  void scrubTo(std::int64_t outputMs);
  void stepBy(std::int64_t deltaMs);
  // Marks at the playhead; a mark that would not lie on the right side of the other
  // clears that other.
  void setMarkIn();
  void setMarkOut();
  void toggleShowDeleted();
  // Shows `text` for kStatusPeriod; a newer status restarts the period.
  void setStatus(std::string text);

  // Edits: each is one undo step. A failure is kept in `error`, never thrown.

  // Splits the segment under the playhead there; nothing for an empty cut.
  void splitHere();
  // Takes the segment out of the cut; when it was selected, selects the first kept one.
  void deleteSegment(std::string id);
  // Deletes the selected segment when it is in the cut and gives its title (else its id),
  // for the editor's status line; nothing when there was nothing to delete or it failed.
  std::optional<std::string> liftSelected();
  // Removes the output range [a, b) and puts the playhead at a; nothing unless a < b.
  void snipOutputRange(std::int64_t a, std::int64_t b);
  // snipOutputRange between the marks, then clears them; nothing unless markIn < markOut.
  void snipMarkedRange();
  // Removes the output range that the cue's source span covers, when its start is in the cut.
  void cutCueSpan(TranscriptCue cue);
  // Moves the kept segment at `from` into the gap before index `to` of the cut as it was.
  void reorderKept(std::int64_t from, std::int64_t to);
  // Adds the bin segment to the cut at `atIndex` (clamped; the end when not given) as a new
  // kept segment "reuse_NN" that plays from the other take's media.
  void addFromBin(BinSegment item, std::optional<std::int64_t> atIndex = std::nullopt);
  // An edge trim is one undo step from begin to end. Nothing is saved while it runs;
  // `deltaMs` values add up, and the edge stays within the segment's source media and at
  // least kMinTrimmedSegmentMs from the other edge. endEdgeDrag saves; when that fails the
  // trim is undone in memory, leaves no undo step, and its failure is kept in `error` and
  // thrown.
  void beginEdgeDrag(std::string clipId, Edge edge);
  void updateEdgeDrag(std::int64_t deltaMs);
  void endEdgeDrag();

  // Playback: pauses when playing; otherwise loads the plan when it changed (again, when it
  // changes while loading), seeks to the playhead and plays. Failures are kept in `error`.
  QCoro::Task<void> togglePlay();

  // Queries. All but the plain fields need a loaded store.

  CaptureChannel& capture() const { return *capture_; }
  PlayerChannel& player() const { return *player_; }
  const std::string& sidecarPath() const { return sidecarPath_; }
  bool loaded() const { return sidecar_ != nullptr; }
  // The project file in memory. Replaced whole by undo and redo: never keep a reference
  // across an await.
  const Sidecar& sidecar() const;
  // The storyboard over the current sidecar; a new one for each call.
  Storyboard storyboard() const;

  std::vector<Segment*> kept() const { return storyboard().kept(); }
  std::int64_t totalMs() const { return storyboard().renderedDurationMs(); }
  std::vector<RenderSpan> renderPlan() const { return storyboard().renderPlan(); }
  // Per kept segment, its own media when it plays from another take, else nothing.
  RenderSources renderSources() const;
  // The take's media: the sidecar's folder, "/", its media file name.
  std::string mediaPath() const;
  // The segment's own media: the file its "sourceFile" names in the sidecar's folder, else
  // the take's media.
  std::string mediaPathFor(const Segment& segment) const;

  std::optional<SourcePosition> locate(std::int64_t outputMs) const;
  std::optional<std::int64_t> outputMsForSource(std::int64_t sourceMs) const;
  std::int64_t outputStartOf(const std::string& id) const;

  bool canUndo() const { return !undoStack_.empty(); }
  bool canRedo() const { return !redoStack_.empty(); }
  std::size_t undoDepth() const { return undoStack_.size(); }
  std::size_t redoDepth() const { return redoStack_.size(); }

  bool playerLoaded() const { return playerLoaded_; }
  bool playing() const { return playing_; }
  bool planDirty() const { return planDirty_; }
  const std::optional<UserMessage>& error() const { return error_; }
  // Whether the latest write of the project file failed (whatever wrote it: an edit, undo,
  // a transcript, the peaks); the next write that succeeds clears it.
  bool lastSaveFailed() const { return lastSaveFailed_; }
  bool showDeleted() const { return showDeleted_; }
  const std::optional<std::string>& selectedId() const { return selectedId_; }
  std::int64_t playheadMs() const { return playheadMs_; }
  std::optional<std::int64_t> markIn() const { return markIn_; }
  std::optional<std::int64_t> markOut() const { return markOut_; }
  const std::optional<std::string>& status() const { return status_; }
  std::optional<EdgeDrag> drag() const;
  // Changes whenever the transcript's cues are replaced by other objects (load, undo, redo,
  // a rolled-back edit, a new transcript), so a view can hold one cue by identity: the
  // revision and the cue's index.
  std::uint64_t cuesRevision() const { return cuesRevision_; }

 private:
  using Snapshot = std::shared_ptr<const SidecarSnapshot>;

  struct RunningDrag {
    EdgeDrag drag;
    Snapshot before;  // the undo step the drag pushed
  };

  // The edit frame: runs `edit` on the sidecar and saves it as one undo step. On failure the
  // sidecar is restored and the failure kept in `error`. Returns whether the edit was saved.
  bool mutate(const std::function<void()>& edit);
  // Writes the whole sidecar. Throws.
  void save();
  // Writes `take` whole as the project file and notes whether that worked. Throws.
  void writeSidecar(const Sidecar& take);
  // Replaces the sidecar with a snapshot's content.
  void restore(Snapshot snapshot);
  void dropUndoStepsBeyondLimit();
  // Moves one snapshot from `from` to `to` (undo or redo).
  void travel(std::deque<Snapshot>& from, std::deque<Snapshot>& to);
  bool deleteAndReselect(const std::string& id);
  // The kept segment `id`, or nullptr.
  Segment* keptSegment(const std::string& id) const;

  // The plan changed: the next play loads it again.
  void markPlanChanged();
  // Pauses a running preview without waiting for the host.
  void pausePlayback();
  // A playhead at or past the end of a non-empty cut moves to its last millisecond.
  void keepPlayheadInCut();
  // `outputMs` limited to the cut (0 for an empty cut).
  std::int64_t clampToCut(std::int64_t outputMs) const;
  // Sends a player call without waiting for its answer; a failure is only logged.
  void sendToPlayer(std::function<QCoro::Task<void>(PlayerChannel&)> call, std::string what);
  // Loads (while the plan is dirty), seeks and plays; false when disposed meanwhile.
  QCoro::Task<bool> startPlayback(std::uint64_t session);
  void onPlayerPosition(std::int64_t ms);
  void onPlayerEnded();

  // Given at construction.
  const std::shared_ptr<CaptureChannel> capture_;
  const std::string sidecarPath_;
  const std::shared_ptr<PlayerChannel> player_;

  // The take; null until load().
  std::unique_ptr<Sidecar> sidecar_;
  std::uint64_t cuesRevision_ = 0;

  // History: snapshots, oldest first.
  SidecarSnapshots snapshots_;
  std::deque<Snapshot> undoStack_;
  std::deque<Snapshot> redoStack_;
  std::optional<RunningDrag> drag_;

  // Player. `planGeneration_` counts plan changes, so a load that returns after another
  // change leaves the plan dirty; `playerSession_` counts disposals, so a call that returns
  // after one leaves the store alone.
  bool playerLoaded_ = false;
  bool playing_ = false;
  bool planDirty_ = true;
  std::uint64_t planGeneration_ = 0;
  std::uint64_t playerSession_ = 0;

  // View state.
  std::optional<UserMessage> error_;
  bool lastSaveFailed_ = false;
  bool showDeleted_ = false;
  std::optional<std::string> selectedId_;
  std::int64_t playheadMs_ = 0;
  std::optional<std::int64_t> markIn_;
  std::optional<std::int64_t> markOut_;
  std::optional<std::string> status_;
  std::unique_ptr<QTimer> statusTimer_;

  // ---- Look, exports and hand-off (storyboard_store_handoff.cpp) ----
 public:
  // The take's look from its "look" key (the defaults when there is none). Throws
  // base::TypeError when the stored look has a value of the wrong type.
  LookSettings look() const;
  // Stores the look and saves, without an undo step; `error` stays as it was on success. A
  // failed save is kept in `error` and thrown (the look stays in memory).
  void setLook(const LookSettings& look);

  // The four ways a cut leaves the editor. Each renders the cut with the take's look
  // through the host, sets `exporting` while it runs (the first to end clears it), and on
  // failure keeps the failure's text in `error` and gives nothing. All but the preview
  // record themselves under the take's "handoff" key; a record that could not be kept
  // there (its list is something else) fails them before anything is rendered, and a
  // file or share-folder export that fails leaves no new file or folder behind.

  // Renders to "<base> — cut.mp4" beside the take, or "<base> — cut N.mp4" (N from 2) when
  // that name is taken on disk or by an export still running; gives the written path.
  QCoro::Task<std::optional<std::string>> exportFile();
  // Renders to "video.mp4" in the folder "<base> — share" beside the take (made when
  // missing) and writes the player page "index.html" there; gives the folder.
  QCoro::Task<std::optional<std::string>> exportShareFolder();
  // Removes earlier previews, then renders to a new one in the private temporary folder
  // and gives its path. Leaves no record; opening it is the caller's.
  QCoro::Task<std::optional<std::string>> previewCut();
  // Renders to the private temporary folder, hands the file to `publish` under the AI
  // title (else the base name) plus ".mp4", records the link and gives it. The render is
  // removed afterwards, whether the upload succeeded or not. When `readiness` names what
  // the upload lacks, that is the error and nothing is rendered.
  QCoro::Task<std::optional<std::string>> publishToDrive(DrivePublish publish,
                                                         DriveReadiness readiness = {});

  bool exporting() const { return exporting_; }
  // The clock of the hand-off records' stamps and of temporary render names; it must
  // outlive the store. The system clock unless a test sets another.
  void useClock(const base::Clock& clock) { clock_ = &clock; }

 private:
  // The common frame: sets `exporting` and clears `error`, runs `steps`, keeps a failure
  // in `error`, and clears `exporting` at the end; notifies at both ends.
  QCoro::Task<std::optional<std::string>> inHandoffFrame(
      std::function<QCoro::Task<std::string>()> steps);
  // Renders the cut with the look to `outPath`; gives the host's written path.
  QCoro::Task<std::string> renderCut(std::string outPath);
  // The "handoff" object (a new one when missing) with `entry` appended to its list
  // `listKey` (made when missing). Throws base::TypeError when that key holds no list.
  base::Json handoffWith(const char* listKey, base::Json entry) const;
  // Stores handoffWith and saves; a failed save leaves the record out of memory too.
  void recordHandoff(const char* listKey, base::Json entry);
  std::string nowStamp() const;

  bool exporting_ = false;
  const base::Clock* clock_ = &base::systemClock();

  // ---- Media, transcription, suggestions and AI assist (storyboard_store_media.cpp,
  // storyboard_store_transcript.cpp, storyboard_store_assist.cpp) ----
  // Peaks, transcripts and AI results are saved without an undo step (an undo to an older
  // snapshot rolls them back); tighten is an edit. The asynchronous operations keep the
  // store alive while they wait and write their results into the sidecar that is current
  // when they end.
 public:
  // The stored waveform: one value per 200 ms of the take's media, empty when absent.
  std::vector<double> peaks() const;
  // Asks the host once per store for the take's peaks, when the take has none, and stores
  // them rounded to three decimals. Failures are dropped silently and not retried.
  QCoro::Task<void> ensurePeaks();
  bool peaksRequested() const { return peaksRequested_; }

  // PNG frames, at most kThumbnailWidth wide; nothing on failure. The take's frames are
  // cached per media and 500 ms step (a failure too, as nothing), and a failure becomes
  // `error`; a bin frame is neither cached nor reported.
  QCoro::Task<std::optional<engine::ByteBuffer>> segmentThumb(Segment segment);
  QCoro::Task<std::optional<engine::ByteBuffer>> frameAtPlayhead();
  QCoro::Task<std::optional<engine::ByteBuffer>> binThumb(BinSegment item);

  // Refills `bin` from the newest other takes in the take's folder: up to 4 kept segments
  // of each of up to 6 takes, read off the main thread (projectFileLane). Takes that
  // cannot be read are skipped.
  QCoro::Task<void> scanBin();
  const std::vector<BinSegment>& bin() const { return bin_; }

  // Replaces the transcript with the host's recognition of the take's media, grouped into
  // cues. Failures are kept in `error`.
  QCoro::Task<void> transcribe();
  bool transcribing() const { return transcription_.has_value(); }
  // How far the running transcription has come, in whole percent, once the host has said;
  // nothing when none runs.
  std::optional<int> transcriptionPercent() const {
    return transcription_ ? transcription_->percent : std::nullopt;
  }

  // Suggestions for tightening the cut: filler-word cues that start in the cut, and gaps of
  // at least 1.5 s between cues, as ranges of the cut.
  std::vector<TranscriptCue> fillerCues() const;
  std::vector<SilenceSpan> silenceSpans() const;
  std::int64_t tightenCount() const;
  // Cuts every suggestion out of the cut as one undo step; nothing without suggestions.
  void tighten();

  // Asks the model for a title, a summary and chapters of the cut and stores them. Without
  // a client (no key) or without a transcript it only sets the fixed message in `error`;
  // every failure is kept in `error`.
  QCoro::Task<void> aiAssist(std::optional<services::AiClient> client);
  bool aiBusy() const { return aiBusy_; }

 private:
  // Cache key of a thumbnail: the media path and the 500 ms step.
  using ThumbKey = std::pair<std::string, std::int64_t>;

  // The cached frame of `mediaPath` at the step that holds `sourceMs`.
  QCoro::Task<std::optional<engine::ByteBuffer>> thumb(std::int64_t sourceMs,
                                                       std::string mediaPath);
  void cacheThumb(const ThumbKey& key, std::optional<engine::ByteBuffer> image);
  // Writes the peaks under "peaks" and saves.
  void storePeaks(const std::vector<double>& values);
  void setTranscriptionPercent(int percent);

  bool peaksRequested_ = false;
  std::map<ThumbKey, std::optional<engine::ByteBuffer>> thumbs_;
  std::deque<ThumbKey> thumbInsertionOrder_;  // oldest first
  std::vector<BinSegment> bin_;
  // Exists while a transcription runs.
  struct RunningTranscription {
    std::optional<int> percent;  // how far the host has said it has come
  };
  std::optional<RunningTranscription> transcription_;
  bool aiBusy_ = false;
};

}  // namespace core
