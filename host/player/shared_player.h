#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include "host/player/player_timeline.h"

namespace host {

namespace mpv {
class Client;
class SoftwareRenderer;
}  // namespace mpv

class PlayerView;

// The one media player of the process: a libmpv core that plays one item at a time (a
// composition's timeline, an empty item, or none), the picture that every player view
// paints, and the play position while it plays. Main thread only.
class SharedPlayer : public QObject {
 public:
  struct Settings {
    // The audio output driver; empty for libmpv's own choice, "null" plays silently at
    // the normal rate.
    std::string audioOutput;
    // Further libmpv options (name, value), set after the player's own.
    std::vector<std::pair<std::string, std::string>> extraOptions;
  };
  // What the player reports; each is called on the main thread.
  struct Events {
    std::function<void(std::int64_t ms)> position;  // every 100 ms while playing
    std::function<void()> ended;                    // the current item played to its end
  };
  // Called once: nothing on success, else the failure's readable text.
  using LoadDone = std::function<void(std::optional<std::string> failure)>;

  // Starts the core, paused and holding no item. Throws mpv::Error when libmpv cannot start.
  static std::unique_ptr<SharedPlayer> open(const Settings& settings);
  ~SharedPlayer() override;

  void setEvents(Events events);

  // Makes `timeline` the current item (nothing: an empty item) once the core has opened
  // it; a load that fails leaves the previous item in place. Playing or paused stays as
  // it was. A load overtaken by a later one completes without failure.
  void replaceItem(std::optional<PlayerTimeline> timeline, LoadDone done);
  void play();
  void pause();
  // Frame-exact; a move made while nothing is loaded is dropped.
  void seek(std::int64_t ms);
  // Pauses, then drops the current item: no item, no picture.
  void stop();

  // True while the position moves: an item is loaded, not paused, not at its end.
  bool playing() const;
  // The current picture, fitted to the largest view; null while there is none (black).
  const QImage& picture() const { return picture_; }

  // Views that paint the picture; a view attaches on creation and detaches when it goes.
  void attach(PlayerView* view);
  void detach(PlayerView* view);
  // A view changed size; the picture is drawn anew for the largest.
  void viewResized();

 private:
  enum class Item { none, empty, media };
  // A load waiting for the core to open its timeline, and what to go back to on failure.
  struct PendingLoad {
    LoadDone done;
    Item previousItem = Item::none;
    std::optional<PlayerTimeline> previousTimeline;
    double previousSeconds = 0;
  };

  explicit SharedPlayer(std::unique_ptr<mpv::Client> client);

  void pumpEvents();
  void onFileLoaded();
  void onFileEnded(std::int64_t entryId, bool failed, const std::string& error);
  void onPropertyChanged(std::uint64_t id, std::optional<std::int64_t> value);
  void restore(const PendingLoad& load);
  std::int64_t startTimeline(const PlayerTimeline& timeline, std::optional<double> atSeconds);
  void settlePendingLoads();
  void tick();
  void updateTicking();
  void clearPicture();
  void updateRenderTarget();
  void queueFrame(QImage frame, std::uint64_t generation);
  void showQueuedFrame();
  void repaintViews();

  // Main thread only.
  std::unique_ptr<mpv::Client> client_;
  Events events_;
  Item item_ = Item::none;
  std::optional<PlayerTimeline> timeline_;  // the current media item's
  std::int64_t currentEntry_ = 0;           // the core's entry of the current media item
  std::int64_t startedEntry_ = 0;           // the entry the core opened last
  bool loaded_ = false;                     // the current media item is open
  bool paused_ = true;
  bool atEnd_ = false;
  std::map<std::int64_t, PendingLoad> pendingLoads_;
  QSize videoSize_;
  std::uint64_t generation_ = 1;  // frames drawn for an earlier item are dropped
  QImage picture_;
  std::vector<QPointer<PlayerView>> views_;
  QTimer ticker_;

  // Set from the core's threads, cleared on the main thread.
  std::atomic<bool> pumpPosted_ = false;

  // The newest drawn frame not yet shown: written by the render thread, taken by the
  // main thread, so a busy main thread skips frames instead of queueing them.
  std::mutex frameMutex_;
  std::optional<std::pair<QImage, std::uint64_t>> queuedFrame_;  // guarded by frameMutex_

  // Last: the render thread stops before anything above goes.
  std::unique_ptr<mpv::SoftwareRenderer> renderer_;
};

}  // namespace host
