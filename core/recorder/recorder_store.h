#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <qcoro/qcorotask.h>

#include "base/change_notifier.h"
#include "base/clock.h"
#include "core/channels/capture_channel.h"
#include "core/prefs_store.h"
#include "core/recorder/take_project_file.h"
#include "core/recorder/take_segments.h"
#include "core/user_message.h"
#include "engine/value.h"

class QTimer;

// The recorder: permissions, capture sources and the selected one, the switches, the
// running recording with its pauses and scrapped ranges, and the first save of every take.
namespace core {

// In this order; the control socket's status reports the name ("needsPermission").
enum class RecorderPhase { checking, needsPermission, idle, recording, saving };

std::string_view recorderPhaseName(RecorderPhase phase);

// Main thread only. Owned by a shared_ptr (made by `create`): the asynchronous operations
// keep the store alive until they end. Operations are not queued: each checks the phase
// when it begins and may interleave with others while it waits for the host. Every
// operation notifies the listeners once it has changed something visible.
class RecorderStore : public base::ChangeNotifier,
                      public std::enable_shared_from_this<RecorderStore> {
 public:
  // Takes in base::recordingsFolder(), as it is now. `clock` must outlive the
  // store: its wall clock names takes and stamps their creation, its monotonic clock
  // measures recorded time.
  static std::shared_ptr<RecorderStore> create(std::shared_ptr<CaptureChannel> capture,
                                               std::shared_ptr<PrefsStore> prefs,
                                               const base::Clock& clock = base::systemClock());
  RecorderStore(const RecorderStore&) = delete;
  RecorderStore& operator=(const RecorderStore&) = delete;
  ~RecorderStore() override;

  // --- Set-up and permissions (recorder_store.cpp)

  // Installs the handlers of the host's calls (hot keys, the overlay's closing, a failed
  // recording, a lost microphone) before its first call to the host, then reads the permissions and, with
  // screen capture granted, lists the sources and turns idle; otherwise, or on any failure
  // (kept in `error`), needsPermission. Then starts recoverLeftoverTakes without waiting.
  // Never fails. Here and in requestPermissions, a recording under way keeps its phase.
  QCoro::Task<void> init();
  // Asks for screen capture, then microphone permission; with screen capture granted lists
  // the sources and turns idle. Failures reach the caller.
  QCoro::Task<void> requestPermissions();
  // Asks for microphone permission; when granted, also switches the microphone on.
  // Failures reach the caller.
  QCoro::Task<void> requestMicAccess();
  QCoro::Task<void> openScreenRecordingSettings();
  QCoro::Task<void> relaunch();

  // --- Sources (recorder_store_sources.cpp)

  // Lists the sources and drops the cached thumbnails. The selection stays (the very value
  // selected, not the new listing's) when a listed source has its kind and id; otherwise
  // the first listed source is selected, or none. Failures reach the caller.
  QCoro::Task<void> refreshSources();
  void select(CaptureSource source);
  // Lets the user drag a region on the host; a region becomes the selection, a cancelled
  // pick changes nothing. Failures reach the caller.
  QCoro::Task<void> pickRegion();
  // The source's PNG thumbnail (at most 360 pixels wide), cached by "<kind>:<id>" until the
  // next refresh, so two regions of one display share an image. Nothing on failure, and
  // nothing is cached then.
  QCoro::Task<std::optional<engine::ByteBuffer>> sourceThumb(CaptureSource source);

  // --- Switches (recorder_store_switches.cpp)

  void toggleMic(bool on);
  void toggleSystemAudio(bool on);
  // Whether the palette is on screen. While it is, with a source selected and system audio
  // on, the host is asked to listen to what the computer plays ahead of a recording, so that
  // a recording hears what was already playing; otherwise to stop. The request is not
  // waited for, and a failed one only reaches the debug log.
  void setPaletteShown(bool shown);
  // Shows or hides the camera bubble, asking for camera permission first when switching on
  // without it. A refusal is the message cameraDenied; a host failure keeps its text in
  // `error` and leaves `cameraOn` as it was.
  QCoro::Task<void> toggleCamera(bool on);
  // Opens or closes the drawing overlay; a failure keeps its text in `error`. The drawing
  // ends with the recording: a sheet that opens after a stop or a failed start began is
  // closed again.
  QCoro::Task<void> toggleAnnotate(bool on);

  // --- Recording (recorder_store_recording.cpp); failures are kept in `error`

  // idle with a source selected → recording; clears the error and the notice of the last
  // recording. Engages clean-desktop mode first when the preference says so, and switches
  // it back off, and closes the drawing overlay, when the start fails. A second start while
  // one waits for the host does nothing.
  QCoro::Task<void> startRecording();
  // Pauses or resumes the running recording; a pause marks the recorded time at which the
  // host acknowledged it. A failed pause leaves the store paused, as the host then is.
  QCoro::Task<void> pauseToggle();
  // Marks the last ten seconds of recorded time (before the pause, while paused) to be cut
  // out when the take is saved. Synchronous; the recording goes on.
  void scrapLast10();
  // recording → saving → idle: closes the drawing overlay, stops the host's recording and
  // writes the take's first project file beside its media. A failed stop writes nothing and leaves no saved path;
  // one whose parts the host kept for lack of room is the message partsKept, and the
  // take's notes are kept for its recovery. Then starts recoverLeftoverTakes without
  // waiting, so that parts kept earlier are joined once there is room.
  QCoro::Task<void> stopRecording();
  // The "toggle" hot key: stops while recording, starts while idle, else nothing.
  QCoro::Task<void> hotkeyToggle();
  // The host could not write the running recording (`message` says why): keeps the
  // message in `error`, also when the stop then fails (unless its parts were kept, which
  // partsKept says), and while recording, stops and saves what was written.
  QCoro::Task<void> recordingFailed(std::string message);
  // The recorded window went away, which ended the recording there: while recording, stops
  // and saves the take as any stop does, then says so in `notice` (windowClosed).
  QCoro::Task<void> recordedWindowClosed();
  // The host records on without the microphone, which is gone (unplugged, or missing at
  // the start): while recording, the message microphoneLost is kept in `error`.
  void microphoneLost();

  // --- Leftovers (recorder_store_recovery.cpp)

  // Has the host turn the parts that recordings which never stopped, or whose parts were
  // kept for lack of room, left in the recordings folder into takes, and writes each new
  // take's first project file unless one is there already: with the notes of its
  // recording when it stopped in this run, else its pauses where its parts meet. Gives the
  // media paths of the takes made. Failures only reach the debug log.
  QCoro::Task<std::vector<std::string>> recoverLeftoverTakes();
  // The one-second ticker's call: `elapsed` = recorded time.
  void onTick();

  // --- Queries
  // The capture client and the preferences, to hand on to the editor and the screens.
  const std::shared_ptr<CaptureChannel>& capture() const { return capture_; }
  const std::shared_ptr<PrefsStore>& prefs() const { return prefs_; }
  const std::string& recordingsDir() const { return recordingsDir_; }
  RecorderPhase phase() const { return phase_; }
  // True while a start waits for the host; the phase is still idle then.
  bool starting() const { return starting_; }
  bool screenGranted() const { return screenGranted_; }
  bool micGranted() const { return micGranted_; }
  bool cameraGranted() const { return cameraGranted_; }
  bool cameraOn() const { return cameraOn_; }
  const std::vector<CaptureSource>& sources() const { return sources_; }
  const std::optional<CaptureSource>& selectedSource() const { return selectedSource_; }
  bool micOn() const { return micOn_; }
  bool systemAudioOn() const { return systemAudioOn_; }
  bool paused() const { return paused_; }
  // Recorded time as last shown.
  std::chrono::milliseconds elapsed() const { return elapsed_; }
  // Media path of the take saved last in this run of the program.
  const std::optional<std::string>& lastSavedPath() const { return lastSavedPath_; }
  const std::optional<UserMessage>& error() const { return error_; }
  const std::optional<UserMessage>& notice() const { return notice_; }
  bool tickerRunning() const;
  bool annotating() const { return annotating_; }
  // Recorded milliseconds before the current run (since the start or the last resume).
  std::int64_t accumulatedMs() const { return accumulatedMs_; }
  // Recorded time, in milliseconds: `accumulatedMs`, plus the whole milliseconds of the
  // current run while recording and not paused.
  std::int64_t recordedMs() const;
  // Recorded time of each pause, and the scrapped ranges of recorded time, in order; both
  // keep their values after a stop until the next start.
  const std::vector<std::int64_t>& pauseMarks() const { return pauseMarks_; }
  const std::vector<ScrapRange>& scraps() const { return scraps_; }

 private:
  RecorderStore(std::shared_ptr<CaptureChannel> capture, std::shared_ptr<PrefsStore> prefs,
                const base::Clock& clock);

  // Every change of phase passes here; the operation that changes it notifies.
  void enterPhase(RecorderPhase phase);
  // The phase that a permission check settles on, unless a recording is under way.
  void enterPermissionPhase(RecorderPhase phase);
  void installHostCallHandlers();
  void startTicker();
  void stopTicker();
  // True while the recording started as `generation` is still running.
  bool isRunning(std::uint64_t generation) const;
  // The paused state after the host's pause was answered, with the mark taken now.
  void enterPause();
  // What the running recording knows of its take, with the source selected now.
  RecordingNotes notesOfRecording() const;
  // Asks the host to listen to the system audio ahead of a recording, or to stop, when
  // what the palette shows has changed that.
  void syncSystemAudioStandby();
  // Closes the drawing overlay as a recording ends, without waiting for the host.
  void endDrawing();

  // Fixed at construction.
  const std::shared_ptr<CaptureChannel> capture_;
  const std::shared_ptr<PrefsStore> prefs_;
  const base::Clock& clock_;
  const std::string recordingsDir_;

  // Main thread only.
  RecorderPhase phase_ = RecorderPhase::checking;
  bool starting_ = false;
  bool screenGranted_ = false;
  bool micGranted_ = false;
  bool cameraGranted_ = false;
  bool cameraOn_ = false;
  std::vector<CaptureSource> sources_;
  std::optional<CaptureSource> selectedSource_;
  bool micOn_ = true;
  bool systemAudioOn_ = true;
  bool paused_ = false;
  std::chrono::milliseconds elapsed_{0};
  std::optional<std::string> lastSavedPath_;
  std::optional<UserMessage> error_;
  std::optional<UserMessage> notice_;
  std::unique_ptr<QTimer> ticker_;  // one for the store's life, running or stopped
  std::optional<std::chrono::steady_clock::time_point> runStart_;
  std::int64_t accumulatedMs_ = 0;
  std::vector<std::int64_t> pauseMarks_;
  std::vector<ScrapRange> scraps_;
  std::optional<std::string> recordingPath_;  // the take of the recording started last
  // Takes whose parts the host kept at their stop for lack of room, by media path, with
  // what their recording knew, until a recovery makes them.
  std::map<std::string, RecordingNotes> keptTakes_;
  bool annotating_ = false;
  // Counts the ends of drawing, so an overlay that opens after its recording ended is closed.
  std::uint64_t drawingGeneration_ = 0;
  bool paletteShown_ = false;
  bool systemAudioStandby_ = false;  // as last asked of the host
  std::map<std::string, engine::ByteBuffer> thumbs_;
  // Counts the listings, so a thumbnail fetched across a refresh is not cached for the new one.
  std::uint64_t sourcesGeneration_ = 0;
  // Counts the recordings started, so a pause answered after its recording ended is dropped.
  std::uint64_t recordingGeneration_ = 0;
};

}  // namespace core
