#include "host/recorder/recorder_session.h"

#include <algorithm>
#include <cmath>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/time.h>
}

#include "base/errors.h"
#include "base/log.h"
#include "host/linux/ff_error.h"
#include "host/recorder/sound_feed.h"

namespace host {
namespace {

// Pictures waiting for the encoder: enough to ride out its short slow moments, and few
// enough that a killed recording loses little: a fifth of a second, and a bound on memory
// at any size.
constexpr std::size_t kQueuedPictureBytes = 72u << 20;
constexpr int kQueuedPicturesPerSecond = 5;
// How often the writer takes mixed sound when no frame wakes it.
constexpr auto kSoundPoll = std::chrono::milliseconds(20);
// Some sources deliver seconds at a time (virtual devices; a microphone waking up): the mix
// waits that long for a slow source before it counts as silent, and a paused part waits
// that long for the sound of its last frame.
constexpr auto kMaxSoundLag = std::chrono::seconds(3);
constexpr std::int64_t kMaxLagFrames = kRecordingSampleRate * kMaxSoundLag.count();

// A source's block within 150 ms of where its clock puts it follows the previous block
// seamlessly: hand-overs on a busy machine run late by tens of milliseconds, and sources
// that deliver seconds at a time by more; a clock that drifts is followed by resampling,
// at most 0.05 % off, so that a steady tone keeps its pitch to the ear. Further away,
// samples were lost (or came in surplus) and the block is placed anew. The clock looks
// back 30 s, so that a few slow hand-overs in a row cannot move it.
constexpr MixerTiming kMixerTiming{
    .resyncFrames = kRecordingSampleRate * 15 / 100,
    .maxLagFrames = kMaxLagFrames,
    .clockWindowFrames = kRecordingSampleRate * 30,
    .driftHorizonFrames = kRecordingSampleRate * 2,
    .maxDriftRatio = 0.0005,
};

using Planes = std::vector<std::vector<float>>;

int maxQueuedFrames(const SessionSettings& settings) {
  const int bytes = std::max(1, av_image_get_buffer_size(AV_PIX_FMT_YUV420P, settings.size.width,
                                                         settings.size.height, 1));
  const int bySize = static_cast<int>(kQueuedPictureBytes / static_cast<std::size_t>(bytes));
  return std::max(2, std::min(bySize, settings.framesPerSecond / kQueuedPicturesPerSecond));
}

}  // namespace

std::unique_ptr<CaptureSession> CaptureSession::open(const SessionSettings& settings,
                                                     SessionEvents events,
                                                     std::shared_ptr<SoundFeed> systemSound) {
  std::unique_ptr<CaptureSession> session(new CaptureSession(settings, std::move(events)));
  // The standby's feed brings what played in its last moments; a feed opened now would
  // be silent for what the player had already handed the server.
  if (settings.systemSound) {
    if (!systemSound) systemSound = SoundFeed::open(kSystemSoundSource, "system sound", {});
    session->sounds_.push_back(systemSound);
    session->listenTo(*systemSound, 0, SoundRole::systemSound);
  }
  if (settings.microphone) {
    session->sounds_.push_back(SoundFeed::open(*settings.microphone, "microphone", {}));
    session->listenTo(*session->sounds_.back(), static_cast<int>(session->sounds_.size()) - 1,
                      SoundRole::microphone);
  }
  if (systemSound && settings.outputPlaying &&
      !systemSound->waitForSoundWhileYounger(kFirstSoundWait)) {
    base::debugLog("recorder: the playing output's monitor is silent; recording on");
  }
  // The grabber keeps a schedule from the moment it is opened and makes up for lost time
  // with frames grabbed back to back, so it is opened last, just before it runs.
  session->screen_ = openScreenSource(settings.area, settings.framesPerSecond);
  return session;
}

CaptureSession::CaptureSession(const SessionSettings& settings, SessionEvents events)
    : settings_(settings),
      events_(std::move(events)),
      clockZeroUs_(av_gettime()),
      maxQueuedFrames_(maxQueuedFrames(settings)),
      mixer_(kRecordingChannels, kRecordingSampleRate,
             (settings.systemSound ? 1 : 0) + (settings.microphone ? 1 : 0), kMixerTiming) {}

CaptureSession::~CaptureSession() {
  stop();
  if (writerThread_.joinable()) writerThread_.join();
  // A standby's feed lives on: it must not call into this session any more.
  for (const auto& feed : sounds_) feed->unlisten();
}

void CaptureSession::listenTo(SoundFeed& feed, int source, SoundRole role) {
  feed.listen(
      [this, source](const SoundBlock& block) {
        {
          std::lock_guard lock(mutex_);
          if (block.startsAnew) mixer_.restartSource(source);
          mixer_.add(source, sampleAt(block.arrivedUs), block.samples.data(),
                     static_cast<std::int64_t>(block.samples.size()) / kRecordingChannels);
        }
        wake_.notify_all();
      },
      [this, source, role](const std::string& text) {
        {
          std::lock_guard lock(mutex_);
          mixer_.endSource(source);
        }
        wake_.notify_all();
        // A microphone unplugged mid-take is no failure of the take: it goes on with
        // what the computer plays.
        if (role == SoundRole::microphone) {
          events_.microphoneLost();
        } else {
          events_.captureFailed(text);
        }
      });
}

void CaptureSession::start(std::unique_ptr<PartWriter> firstPart) {
  current_.writer = std::move(firstPart);
  partOpen_ = true;
  writerThread_ = std::thread([this] { runWriter(); });
  screenThread_ = std::thread([this] { grabScreen(); });
}

void CaptureSession::push(Command command) {
  {
    std::lock_guard lock(mutex_);
    if (stopQueued_) return;
    stopQueued_ = std::holds_alternative<Stop>(command);
    queue_.push_back(std::move(command));
  }
  wake_.notify_all();
}

void CaptureSession::attach(std::unique_ptr<PartWriter> part) {
  // Grabs queued behind the part are written into it.
  push(Attach{std::move(part)});
  partOpen_ = true;
}

void CaptureSession::detach() {
  // Cleared here rather than by the writer, so that the part ends where it was asked to,
  // not where the writer got to.
  partOpen_ = false;
  push(Detach{});
}

void CaptureSession::stop() {
  screenStopping_ = true;
  if (screenThread_.joinable()) screenThread_.join();
  if (writerThread_.joinable()) push(Stop{});
}

void CaptureSession::grabScreen() {
  while (!screenStopping_) {
    std::optional<ScreenPicture> picture;
    try {
      picture = screen_->next();
    } catch (const CapturedWindowGone&) {
      events_.windowClosed();
      detach();
      return;
    } catch (...) {
      // The source failed (the server went away): the part so far is completed and the
      // failure reported.
      events_.captureFailed(base::describeCurrentFailure());
      detach();
      return;
    }
    if (!picture) continue;  // nothing grabbed in this interval
    ++captured_;
    if (!partOpen_) continue;  // paused: capture goes on, nothing is kept
    {
      std::lock_guard lock(mutex_);
      if (queuedFrames_ >= maxQueuedFrames_ || stopQueued_) {
        ++dropped_;
        continue;
      }
    }
    // Converted here, beside the encoder rather than before it.
    ff::FramePtr converted;
    try {
      converted = convert(*picture);
    } catch (...) {
      events_.captureFailed(base::describeCurrentFailure());
    }
    if (!converted) continue;
    {
      std::lock_guard lock(mutex_);
      ++queuedFrames_;
      queue_.push_back(Frame{std::move(converted), picture->interval, picture->timeUs});
    }
    wake_.notify_all();
  }
}

// The grab as a yuv420p picture of the recorded size, in a picture the writer gave back
// when there is one.
ff::FramePtr CaptureSession::convert(const ScreenPicture& grabbed) {
  ff::FramePtr picture;
  {
    std::lock_guard lock(mutex_);
    if (!spareFrames_.empty()) {
      picture = std::move(spareFrames_.back());
      spareFrames_.pop_back();
    }
  }
  if (!picture) {
    picture = ff::allocateFrame();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = settings_.size.width;
    picture->height = settings_.size.height;
    ff::check(av_frame_get_buffer(picture.get(), 0), "Cannot allocate a picture");
  }
  ff::check(av_frame_make_writable(picture.get()), "Cannot allocate a picture");
  scaler_.scale(grabbed, *picture);
  return picture;
}

std::int64_t CaptureSession::sampleAt(std::int64_t timeUs) const {
  return av_rescale(timeUs - clockZeroUs_, kRecordingSampleRate, 1'000'000);
}

void CaptureSession::runWriter() {
  for (;;) {
    std::optional<Command> command;
    {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, kSoundPoll, [this] { return !queue_.empty(); });
      if (!queue_.empty()) {
        command = std::move(queue_.front());
        queue_.pop_front();
        if (std::holds_alternative<Frame>(*command)) --queuedFrames_;
      }
    }
    try {
      const bool soundDone = writeSound();
      if (command) handle(*command);
      if (stopping_ && soundDone && closing_.empty()) {
        events_.stopped();
        return;
      }
    } catch (...) {
      abandonParts(base::describeCurrentFailure());
      if (stopping_) {
        events_.stopped();
        return;
      }
    }
  }
}

void CaptureSession::handle(Command& command) {
  if (auto* frame = std::get_if<Frame>(&command)) {
    writeFrame(*frame);
  } else if (auto* attach = std::get_if<Attach>(&command)) {
    current_.writer = std::move(attach->part);
  } else if (std::holds_alternative<Detach>(command)) {
    closeCurrentPart(std::chrono::steady_clock::now() + kMaxSoundLag);
  } else {
    // Nothing waits longer for a late source than the stop allows.
    const auto deadline = std::chrono::steady_clock::now() + kStopSoundWait;
    for (Closing& closing : closing_) closing.deadline = std::min(closing.deadline, deadline);
    closeCurrentPart(deadline);
    stopping_ = true;
  }
}

void CaptureSession::writeFrame(Frame& frame) {
  if (current_.writer) {  // else paused: the frame came before the pause took effect
    if (!current_.originUs) {
      current_.originUs = frame.timeUs;
      current_.originSlot = frame.slot;
    }
    // Each grab fills its own interval of the grabber's schedule, also when it was made a
    // little late; intervals whose frame was dropped stay empty.
    current_.lastFrameIndex = frame.slot - current_.originSlot;
    current_.writer->writeVideo(*frame.picture, current_.lastFrameIndex);
  }
  // The encoder has copied the picture; it can take the next grab.
  std::lock_guard lock(mutex_);
  if (spareFrames_.size() < static_cast<std::size_t>(maxQueuedFrames_)) {
    spareFrames_.push_back(std::move(frame.picture));
  }
}

// The part's picture ends with its last grabbed frame and is completed now; its sound runs
// to the end of that frame, which sources hand over a little (or seconds) after the
// picture, so the part waits for it, at most until `deadline`, while the next part goes on.
void CaptureSession::closeCurrentPart(std::chrono::steady_clock::time_point deadline) {
  Part part = std::exchange(current_, Part{});
  if (!part.writer) return;
  if (!part.originUs) {
    // Not one frame reached this part: like an output that never wrote, it leaves no file.
    const std::filesystem::path path = part.writer->path();
    part.writer.reset();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return;
  }
  part.writer->endVideo();
  const std::int64_t end = sampleAt(*part.originUs + (part.lastFrameIndex + 1) * 1'000'000 /
                                                         settings_.framesPerSecond);
  closing_.push_back({std::move(part), end, deadline});
}

bool CaptureSession::writeSound() {
  while (!closing_.empty()) {
    Closing& closing = closing_.front();
    if (!sounds_.empty()) {
      // Overdue, the part's sound is completed with silence where the mix has nothing.
      const bool overdue = std::chrono::steady_clock::now() >= closing.deadline;
      Planes sound;
      {
        std::lock_guard lock(mutex_);
        const std::int64_t ready = overdue ? closing.soundEnd : mixer_.readyUpTo();
        sound = takeSound(closing.part, std::min(ready, closing.soundEnd));
      }
      closing.part.writer->writeAudio(sound);
      if (sampleAt(*closing.part.originUs) + closing.part.soundWritten < closing.soundEnd) {
        return false;
      }
    }
    Part done = std::move(closing.part);
    closing_.pop_front();
    done.writer->finish();
  }
  Planes sound;
  {
    std::lock_guard lock(mutex_);
    sound = takeSound(current_, mixer_.readyUpTo());
  }
  if (current_.writer) current_.writer->writeAudio(sound);
  return true;
}

// Lock held. The sound of `part` up to clock sample `end`, starting where the part's sound
// left off (silence where the mix has nothing). Without a part the mix is discarded; before
// the part's first frame it is held back for up to a second, because that frame fixes where
// the part's sound begins.
Planes CaptureSession::takeSound(Part& part, std::int64_t end) {
  if (!part.writer || sounds_.empty()) {
    mixer_.skipTo(mixer_.readyUpTo());
    return {};
  }
  if (!part.originUs) {
    mixer_.skipTo(mixer_.readyUpTo() - kRecordingSampleRate);
    return {};
  }
  const std::int64_t next = sampleAt(*part.originUs) + part.soundWritten;
  mixer_.skipTo(next);
  if (end <= next) return {};
  const auto silence = static_cast<std::size_t>(mixer_.position() - next);
  Planes planes = mixer_.take(end);
  if (silence > 0) {
    for (auto& plane : planes) plane.insert(plane.begin(), silence, 0.0f);
  }
  part.soundWritten = end - sampleAt(*part.originUs);
  return planes;
}

// The parts cannot be written any further: closing them keeps what reached the disk (their
// fragments so far stay playable), and capture ends, since it has nowhere to go.
void CaptureSession::abandonParts(std::string failure) {
  current_ = Part{};
  closing_.clear();
  partOpen_ = false;
  screenStopping_ = true;
  for (const auto& feed : sounds_) feed->unlisten();
  events_.writeFailed(std::move(failure));
}

}  // namespace host
