/*
 * One mpv core plays one timeline at a time and hands software-rendered frames to every attached
 * PlayerView. Core events come through a wake-up callback that posts a single pump to the main
 * thread. Frames come from the render thread through a one-slot queue under frameMutex_. Each load
 * waits in pendingLoads_ under its playlist entry id until the core reports it opened, ended or
 * was overtaken; a failed load brings the previous item back. generation_ rises whenever the
 * picture is cleared, so stale frames are dropped, and a timer reports the position only while
 * playing() holds.
 */
#include "host/player/shared_player.h"

#include <chrono>
#include <variant>

#include "base/errors.h"
#include "base/log.h"
#include "engine/overloaded.h"
#include "engine/threads.h"
#include "host/linux/mpv_client.h"
#include "host/linux/mpv_renderer.h"
#include "host/player/player_view.h"

namespace host {

namespace {

// Ten position reports a second while playing.
constexpr std::chrono::milliseconds kPositionInterval{100};

// Ids of the observed properties.
enum Observed : std::uint64_t { kPause = 1, kEndReached, kVideoWidth, kVideoHeight };

// The caller's audio output and extra options are appended after the fixed ones.
mpv::Options coreOptions(const SharedPlayer::Settings& settings) {
  mpv::Options options{
      // Pictures go to our renderer only; nothing of the core's own reaches the screen,
      // the keyboard, the user's configuration or scripts.
      {"vo", "libmpv"},
      {"config", "no"},
      {"load-scripts", "no"},
      {"load-auto-profiles", "no"},
      {"load-stats-overlay", "no"},
      {"load-osd-console", "no"},
      {"ytdl", "no"},
      {"osc", "no"},
      {"osd-level", "0"},
      {"input-default-bindings", "no"},
      {"input-vo-keyboard", "no"},
      {"terminal", "no"},
      {"audio-file-auto", "no"},
      {"sub-auto", "no"},
      {"cover-art-auto", "no"},
      {"audio-display", "no"},
      {"stop-screensaver", "no"},
      // A player at rest: paused, waiting for an item, and staying on the last frame of
      // an item that played to its end.
      {"idle", "yes"},
      {"pause", "yes"},
      {"keep-open", "yes"},
      {"hr-seek", "yes"},
      {"sws-fast", "yes"},
  };
  if (!settings.audioOutput.empty()) options.emplace_back("ao", settings.audioOutput);
  options.insert(options.end(), settings.extraOptions.begin(), settings.extraOptions.end());
  return options;
}

// std::to_string prints six decimals: 12.5 becomes "12.500000".
std::string secondsText(double seconds) { return std::to_string(seconds); }

}  // namespace

std::unique_ptr<SharedPlayer> SharedPlayer::open(const Settings& settings) {
  auto client = std::make_unique<mpv::Client>(mpv::Client::create(coreOptions(settings)));
  return std::unique_ptr<SharedPlayer>(new SharedPlayer(std::move(client)));
}

SharedPlayer::SharedPlayer(std::unique_ptr<mpv::Client> client) : client_(std::move(client)) {
  // The posted pump checks this pointer, so a player destroyed before the pump runs is not
  // touched.
  QPointer<SharedPlayer> self(this);
  client_->observeFlag(kPause, "pause");
  client_->observeFlag(kEndReached, "eof-reached");
  client_->observeInteger(kVideoWidth, "dwidth");
  client_->observeInteger(kVideoHeight, "dheight");
  client_->setWakeup([this, self] {
    // Many wake-ups make one pump on the main thread.
    if (pumpPosted_.exchange(true)) return;
    // pumpPosted_ is cleared as a pump begins, so a wake-up during a pump posts another.
    engine::postToMain([self] {
      if (self) self->pumpEvents();
    });
  });
  // Each frame carries the generation its target was set with; showQueuedFrame compares it with
  // generation_.
  renderer_ = std::make_unique<mpv::SoftwareRenderer>(
      *client_, [this](QImage frame, std::uint64_t generation) { queueFrame(std::move(frame), generation); });
  // A precise timer keeps the 100 ms reports evenly spaced.
  ticker_.setTimerType(Qt::PreciseTimer);
  ticker_.setInterval(kPositionInterval);
  QObject::connect(&ticker_, &QTimer::timeout, this, [this] { tick(); });
}

SharedPlayer::~SharedPlayer() {
  // The wake-up is cleared first, so nothing more is posted. Loads still waiting are answered
  // without an error, so no caller is left waiting.
  client_->setWakeup({});
  renderer_.reset();
  settlePendingLoads();
}

void SharedPlayer::setEvents(Events events) { events_ = std::move(events); }

void SharedPlayer::replaceItem(std::optional<PlayerTimeline> timeline, LoadDone done) {
  // The load remembers what was playing and where, so restore can return to it if the new timeline
  // fails before opening.
  PendingLoad load{std::move(done), item_, timeline_, 0};
  // Only a media item has a time position; otherwise it stays 0.
  if (item_ == Item::media) load.previousSeconds = client_->doubleProperty("time-pos").value_or(0);

  if (!timeline) {
    // Clearing answers at once, leaves the item empty rather than none, and answers any waiting
    // loads without an error.
    client_->stop();
    settlePendingLoads();
    item_ = Item::empty;
    timeline_.reset();
    currentEntry_ = 0;
    loaded_ = atEnd_ = false;
    clearPicture();
    updateTicking();
    load.done(std::nullopt);
    return;
  }
  std::int64_t entry = 0;
  try {
    // With no start time the new timeline opens at its beginning. If the core throws, nothing has
    // changed yet and the caller gets the error text.
    entry = startTimeline(*timeline, std::nullopt);
  } catch (...) {
    // The core refused the command and still holds what it held.
    load.done(base::describeCurrentFailure());
    return;
  }
  // The core never reports on an entry that a later one replaced before it opened, so
  // the earlier loads end here, overtaken.
  settlePendingLoads();
  // The new load waits under the core's entry id until a FileLoaded or FileEnded settles it.
  item_ = Item::media;
  timeline_ = std::move(timeline);
  pendingLoads_.emplace(entry, std::move(load));
}

std::int64_t SharedPlayer::startTimeline(const PlayerTimeline& timeline,
                                         std::optional<double> atSeconds) {
  mpv::Options perFile;
  // With several audio tracks the mix graph is set per file, alongside the url.
  if (!timeline.audioMix.empty()) perFile.emplace_back("lavfi-complex", timeline.audioMix);
  if (atSeconds) perFile.emplace_back("start", secondsText(*atSeconds));
  const std::int64_t entry = client_->loadFile(timeline.url, perFile);
  // currentEntry_ changes before the core reports anything, so events about the previous entry
  // stop matching.
  currentEntry_ = entry;
  loaded_ = atEnd_ = false;
  // Clearing the picture raises generation_, so frames still queued for the old item are refused.
  clearPicture();
  updateTicking();
  return entry;
}

void SharedPlayer::play() {
  client_->setFlag("pause", false);
  paused_ = false;
  updateTicking();
}

void SharedPlayer::pause() {
  client_->setFlag("pause", true);
  paused_ = true;
  updateTicking();
}

void SharedPlayer::seek(std::int64_t ms) {
  // Nothing is loaded: there is nowhere to move, as for a player without an item.
  client_->seekExact(static_cast<double>(ms) / 1000.0);
}

void SharedPlayer::stop() {
  // The pause comes first, so the core is paused and ticking stops. The item becomes none, whereas
  // replaceItem with no timeline leaves it empty.
  pause();
  client_->stop();
  item_ = Item::none;
  timeline_.reset();
  currentEntry_ = 0;
  loaded_ = atEnd_ = false;
  clearPicture();
  updateTicking();
}

// The ticker runs exactly while this holds: a media item, opened, not paused and not at its end.
bool SharedPlayer::playing() const { return item_ == Item::media && loaded_ && !paused_ && !atEnd_; }

void SharedPlayer::pumpEvents() {
  // The flag is cleared before draining, so a wake-up during the drain is not lost.
  pumpPosted_ = false;
  while (auto event = client_->nextEvent()) {
    std::visit(engine::Overloaded{
                   [this](const mpv::FileStarted& started) { startedEntry_ = started.entryId; },
                   [this](const mpv::FileLoaded&) { onFileLoaded(); },
                   [this](const mpv::FileEnded& ended) {
                     onFileEnded(ended.entryId, ended.reason == mpv::EndReason::failed, ended.error);
                   },
                   [this](const mpv::PropertyChanged& changed) {
                     onPropertyChanged(changed.id, changed.value);
                   },
               },
               *event);
  }
}

void SharedPlayer::onFileLoaded() {
  // The opened file is known by the last FileStarted; if a newer entry was requested since, the
  // event is ignored.
  if (startedEntry_ != currentEntry_) return;  // an item already replaced
  loaded_ = true;
  updateTicking();
  if (auto pending = pendingLoads_.extract(currentEntry_)) pending.mapped().done(std::nullopt);
}

void SharedPlayer::onFileEnded(std::int64_t entryId, bool failed, const std::string& error) {
  // The load is taken out whatever the outcome, so it is answered at most once.
  auto pending = pendingLoads_.extract(entryId);
  // Only the current entry's failure changes state; the end of a replaced entry just answers its
  // load.
  if (entryId == currentEntry_ && failed) {
    if (pending) {
      // A load that failed before opening brings back the previous item at its saved position.
      restore(pending.mapped());
    } else {
      // The open item broke while playing; the player holds nothing any more.
      item_ = Item::none;
      timeline_.reset();
      currentEntry_ = 0;
      loaded_ = false;
      clearPicture();
      updateTicking();
    }
  }
  if (!pending) return;
  // A load whose entry ended before it opened was either refused by the core or
  // overtaken by a later load.
  if (failed) {
    // A failed entry answers with the core's error text; an entry that ended otherwise (overtaken)
    // answers without one.
    pending.mapped().done(error);
  } else {
    pending.mapped().done(std::nullopt);
  }
}

void SharedPlayer::restore(const PendingLoad& load) {
  item_ = load.previousItem;
  timeline_ = load.previousTimeline;
  // No event matches entry 0, so nothing applies until startTimeline sets the new entry.
  currentEntry_ = 0;
  loaded_ = false;
  if (item_ == Item::media && timeline_) {
    try {
      // A failed load that replaced a timeline playing at 12.5 s reopens the old one with start
      // "12.500000".
      startTimeline(*timeline_, load.previousSeconds);
      return;
    } catch (...) {
      base::debugLog("player: the previous item could not be opened again: " +
                     base::describeCurrentFailure());
      item_ = Item::none;
      timeline_.reset();
    }
  }
  clearPicture();
  updateTicking();
}

void SharedPlayer::onPropertyChanged(std::uint64_t id, std::optional<std::int64_t> value) {
  switch (id) {
    case kPause:
      // A missing pause value counts as paused; a missing eof value counts as not reached.
      paused_ = value.value_or(1) != 0;
      break;
    case kEndReached: {
      const bool reached = value.value_or(0) != 0;
      // ended fires once per arrival: only on the change from false to true, and only for the
      // current, loaded media entry.
      const bool endsCurrentItem = reached && !atEnd_ && item_ == Item::media && loaded_ &&
                                   startedEntry_ == currentEntry_;
      atEnd_ = reached;
      if (endsCurrentItem && events_.ended) events_.ended();
      break;
    }
    case kVideoWidth:
      // Width and height change separately; the target stays empty while either one is 0.
      videoSize_.setWidth(static_cast<int>(value.value_or(0)));
      updateRenderTarget();
      break;
    case kVideoHeight:
      videoSize_.setHeight(static_cast<int>(value.value_or(0)));
      updateRenderTarget();
      break;
    default:
      break;
  }
  updateTicking();
}

void SharedPlayer::settlePendingLoads() {
  // The map is emptied before any callback runs, so a callback that loads again adds to a fresh
  // map.
  for (auto& [entry, load] : std::exchange(pendingLoads_, {})) load.done(std::nullopt);
}

void SharedPlayer::tick() {
  // When time-pos is missing, no report is made.
  if (!playing() || !events_.position) return;
  if (const auto seconds = client_->doubleProperty("time-pos")) events_.position(positionMs(*seconds));
}

void SharedPlayer::updateTicking() {
  // The timer starts or stops only on a change, so a running timer keeps its period.
  if (playing() == ticker_.isActive()) return;
  if (playing()) {
    ticker_.start();
  } else {
    ticker_.stop();
  }
}

void SharedPlayer::clearPicture() {
  // Frames rendered under the old generation are now refused.
  ++generation_;
  picture_ = QImage();
  updateRenderTarget();
  repaintViews();
}

void SharedPlayer::updateRenderTarget() {
  // Width and height are each taken as the largest over the live views.
  QSize largest;
  for (const auto& view : views_) {
    if (view) largest = largest.expandedTo(view->pixelSize());
  }
  QSize target;
  if (!videoSize_.isEmpty() && !largest.isEmpty()) {
    // Video that fits the largest view renders at its own size; otherwise it is scaled keeping its
    // aspect, so 1920×1080 into 800×600 gives 800×450. The 1×1 floor stops an extreme aspect from
    // scaling to zero. With no view or no video size the target is empty.
    const bool fits = videoSize_.width() <= largest.width() && videoSize_.height() <= largest.height();
    target = fits ? videoSize_ : videoSize_.scaled(largest, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  }
  renderer_->setTarget(target, generation_);
}

// Render thread.
void SharedPlayer::queueFrame(QImage frame, std::uint64_t generation) {
  bool showPosted = false;
  {
    std::lock_guard lock(frameMutex_);
    // A frame already waiting means a show is already posted. The newer frame replaces it, so at
    // most one frame waits and one post is outstanding.
    showPosted = queuedFrame_.has_value();
    queuedFrame_.emplace(std::move(frame), generation);
  }
  if (showPosted) return;
  engine::postToMain([self = QPointer<SharedPlayer>(this)] {
    if (self) self->showQueuedFrame();
  });
}

void SharedPlayer::showQueuedFrame() {
  std::optional<std::pair<QImage, std::uint64_t>> frame;
  {
    std::lock_guard lock(frameMutex_);
    // The swap empties the slot under the lock, so the next queueFrame posts again.
    frame.swap(queuedFrame_);
  }
  // A frame drawn for an item that has since been replaced or dropped is not shown.
  if (!frame || frame->second != generation_ || item_ != Item::media) return;
  picture_ = std::move(frame->first);
  repaintViews();
}

void SharedPlayer::repaintViews() {
  for (const auto& view : views_) {
    if (view) view->update();
  }
}

void SharedPlayer::attach(PlayerView* view) {
  // A view is held by QPointer; once destroyed it reads null and is skipped.
  views_.emplace_back(view);
  updateRenderTarget();
}

void SharedPlayer::detach(PlayerView* view) {
  // Views already destroyed are dropped too.
  std::erase_if(views_, [view](const QPointer<PlayerView>& held) { return !held || held == view; });
  updateRenderTarget();
}

void SharedPlayer::viewResized() { updateRenderTarget(); }

}  // namespace host
