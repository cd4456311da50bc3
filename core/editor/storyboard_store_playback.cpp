// The store's playhead and the preview player: selection, scrubbing, play and pause, the
// player's events and its disposal.
#include <utility>

#include "base/async.h"
#include "core/editor/storyboard_store.h"

namespace core {

namespace {

// Owns the store until the player has answered, as the player client lives in it.
QCoro::Task<void> runPlayerCall(std::shared_ptr<StoryboardStore> store,
                                std::function<QCoro::Task<void>(PlayerChannel&)> call) {
  co_await call(store->player());
}

}  // namespace

// The call runs as a spawned task that the caller does not wait for; `what` names the task, as in
// "player seek".
void StoryboardStore::sendToPlayer(std::function<QCoro::Task<void>(PlayerChannel&)> call,
                                   std::string what) {
  base::spawn(runPlayerCall(shared_from_this(), std::move(call)), "player " + what);
}

void StoryboardStore::markPlanChanged() {
  // A dirty plan makes the next start of playback load it again. The generation count lets a start
  // already waiting on the host see that the cut changed and begin its round again.
  planDirty_ = true;
  ++planGeneration_;
}

void StoryboardStore::pausePlayback() {
  if (!playing_) return;
  // The store counts as paused at once, before the player has answered.
  playing_ = false;
  sendToPlayer([](PlayerChannel& player) { return player.pause(); }, "pause");
}

void StoryboardStore::select(std::string id) {
  playheadMs_ = outputStartOf(id);
  selectedId_ = std::move(id);
  notifyListeners();
}

void StoryboardStore::setPlayhead(std::int64_t outputMs) {
  playheadMs_ = clampToCut(outputMs);
  // When no segment lies under the playhead, the earlier selection stays.
  if (auto position = locate(playheadMs_)) selectedId_ = position->segment.id;
  notifyListeners();
}

void StoryboardStore::scrubTo(std::int64_t outputMs) {
  setPlayhead(outputMs);
  // A seek goes only to a player holding a plan, and it carries the clamped playhead rather than
  // `outputMs`.
  if (!playerLoaded_) return;
  const std::int64_t target = playheadMs_;
  sendToPlayer([target](PlayerChannel& player) { return player.seek(target); }, "seek");
}

void StoryboardStore::stepBy(std::int64_t deltaMs) { scrubTo(playheadMs_ + deltaMs); }

QCoro::Task<void> StoryboardStore::togglePlay() {
  auto self = shared_from_this();
  if (kept().empty()) co_return;
  error_.reset();
  // `disposePlayer` raises the session, so after any await a different value means this call
  // belongs to a player that is gone and must leave the state alone.
  const std::uint64_t session = playerSession_;
  try {
    if (playing_) {
      co_await player_->pause();
      if (session != playerSession_) co_return;
      playing_ = false;
    } else if (!co_await startPlayback(session)) {
      co_return;
    }
  } catch (...) {
    // A failure from a disposed session is dropped without a message.
    if (session != playerSession_) co_return;
    error_ = UserMessage::fromCurrentFailure();
    playing_ = false;
  }
  notifyListeners();
}

QCoro::Task<bool> StoryboardStore::startPlayback(std::uint64_t session) {
  // Each round starts over when the plan changed while the host was busy, so the player
  // never plays a cut older than the one on screen.
  for (;;) {
    const std::uint64_t generation = planGeneration_;
    if (planDirty_) {
      co_await player_->load(mediaPath(), renderPlan(), renderSources());
      if (session != playerSession_) co_return false;
      // The player holds some plan now, even an older one, so scrubbing may seek it.
      playerLoaded_ = true;
      // Example: an edit during the load raises the generation from 3 to 4, and `planDirty_` stays
      // set, so the next round loads again.
      if (generation != planGeneration_) continue;
      planDirty_ = false;
    }
    co_await player_->seek(clampToCut(playheadMs_));
    if (session != playerSession_) co_return false;
    if (generation != planGeneration_) continue;
    co_await player_->play();
    if (session != playerSession_) co_return false;
    if (generation != planGeneration_) continue;
    playing_ = true;
    co_return true;
  }
}

void StoryboardStore::onPlayerPosition(std::int64_t ms) {
  // A position that arrives after a pause does not move the playhead.
  if (!playing_) return;
  setPlayhead(ms);
}

void StoryboardStore::onPlayerEnded() {
  playing_ = false;
  notifyListeners();
}

void StoryboardStore::disposePlayer() {
  playing_ = false;
  playerLoaded_ = false;
  // The next play must load the plan into a fresh player.
  planDirty_ = true;
  ++playerSession_;
  sendToPlayer([](PlayerChannel& player) { return player.stop(); }, "stop");
}

}  // namespace core
