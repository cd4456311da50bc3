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
#include "host/linux/ff_error.h"
#include "host/linux/pulse_sink.h"

namespace host {
namespace {

// Pictures waiting for the encoder, by size: enough to ride out its slow moments (its first
// second, a scene change), about 24 pictures at 1080p, and a bound on memory at any size.
constexpr std::size_t kQueuedPictureBytes = 72u << 20;
// How often the writer takes mixed sound when no frame wakes it.
constexpr auto kSoundPoll = std::chrono::milliseconds(20);
// Some sources deliver seconds at a time (virtual devices; the monitor of a sink that was
// buffering far ahead when the recording began): the mix waits that long for a slow source
// before it counts as silent, and so does the start.
constexpr auto kMaxSoundLag = std::chrono::seconds(3);
constexpr std::int64_t kMaxLagFrames = kRecordingSampleRate * kMaxSoundLag.count();
// The end of a part waits this long for the sound of its last frame, which arrives a
// little after the picture. A pause must stay quick, so a source that delivers seconds at
// a time loses what it has not delivered by then.
constexpr auto kSoundTailWait = std::chrono::milliseconds(500);
// A source's block within 150 ms of where its clock puts it follows the previous block
// seamlessly: hand-overs on a busy machine run late by tens of milliseconds, and sources
// that deliver seconds at a time by more. Further away, samples were lost (or came in
// surplus) and the block is placed anew. The clock looks back 30 s, so that a few slow
// hand-overs in a row cannot move it.
constexpr std::int64_t kResyncFrames = kRecordingSampleRate * 15 / 100;
constexpr std::int64_t kClockWindowFrames = kRecordingSampleRate * 30;
constexpr int kBytesPerFrame = kRecordingChannels * static_cast<int>(sizeof(float));

using Planes = std::vector<std::vector<float>>;

}  // namespace

std::unique_ptr<CaptureSession> CaptureSession::open(const SessionSettings& settings,
                                                     SessionEvents events) {
  std::vector<ff::InputContextPtr> sounds;
  bool systemSoundPlaying = false;
  if (settings.systemSound) {
    sounds.push_back(openSoundInput(kSystemSoundSource, "system sound"));
    systemSoundPlaying = pulse::playing(kSystemSoundSink);
  }
  if (settings.microphone) sounds.push_back(openSoundInput(*settings.microphone, "microphone"));
  std::unique_ptr<CaptureSession> session(
      new CaptureSession(settings, std::move(events), std::move(sounds)));
  session->listen(systemSoundPlaying);
  // The grabber keeps a schedule from the moment it is opened and makes up for lost time
  // with frames grabbed back to back, so it is opened last, just before it runs.
  session->screen_ = openScreenSource(settings.area, settings.framesPerSecond);
  return session;
}

CaptureSession::CaptureSession(const SessionSettings& settings, SessionEvents events,
                               std::vector<ff::InputContextPtr> sounds)
    : settings_(settings),
      events_(std::move(events)),
      clockZeroUs_(av_gettime()),
      sounds_(std::move(sounds)),
      maxQueuedFrames_(static_cast<int>(std::max<std::size_t>(
          4, kQueuedPictureBytes / std::max(1, av_image_get_buffer_size(AV_PIX_FMT_YUV420P,
                                                                         settings.size.width,
                                                                         settings.size.height, 1))))),
      mixer_(kRecordingChannels, static_cast<int>(sounds_.size()), kResyncFrames, kMaxLagFrames,
             kClockWindowFrames) {}

CaptureSession::~CaptureSession() {
  stop();
  if (writerThread_.joinable()) writerThread_.join();
  soundStopping_ = true;
  for (auto& thread : soundThreads_) {
    if (thread.joinable()) thread.join();
  }
}

// The take's sound starts with its picture, so the picture waits for the sound: for every
// source's first block and, while something plays, for the system sound itself. The monitor
// of an output cannot deliver what the output had mixed ahead before the monitor was
// opened (up to seconds, for players that buffer much), and is silent or late meanwhile.
void CaptureSession::listen(bool systemSoundPlaying) {
  systemSoundLive_ = !systemSoundPlaying;
  for (std::size_t source = 0; source < sounds_.size(); ++source) {
    soundThreads_.emplace_back([this, source] { grabSound(source); });
  }
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, kMaxSoundLag, [this] { return mixer_.heardFromAll() && systemSoundLive_; });
}

void CaptureSession::start(std::unique_ptr<PartWriter> firstPart) {
  part_ = std::move(firstPart);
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
    } catch (...) {
      // The source ended on its own (the window closed, the server went away): the part
      // so far is completed and the failure reported.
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

void CaptureSession::grabSound(std::size_t source) {
  AVFormatContext* input = sounds_[source].get();
  ff::PacketPtr packet = ff::allocatePacket();
  while (!soundStopping_) {
    const int result = av_read_frame(input, packet.get());
    if (result < 0) {
      events_.captureFailed(ff::Error("Cannot capture sound", result).what());
      return;
    }
    const std::int64_t frames = packet->size / kBytesPerFrame;
    const std::int64_t arrivedAt = sampleAt(av_gettime());
    const auto* samples = reinterpret_cast<const float*>(packet->data);
    {
      std::lock_guard lock(mutex_);
      if (source == 0 && !systemSoundLive_) {
        systemSoundLive_ = std::any_of(samples, samples + frames * kRecordingChannels,
                                       [](float sample) { return sample != 0.0f; });
      }
      mixer_.add(static_cast<int>(source), arrivedAt, samples, frames);
    }
    av_packet_unref(packet.get());
    wake_.notify_all();
  }
}

std::int64_t CaptureSession::sampleAt(std::int64_t timeUs) const {
  return av_rescale(timeUs - clockZeroUs_, kRecordingSampleRate, 1'000'000);
}

void CaptureSession::runWriter() {
  for (;;) {
    std::optional<Command> command;
    Planes sound;
    {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, kSoundPoll, [this] { return !queue_.empty(); });
      if (!queue_.empty()) {
        command = std::move(queue_.front());
        queue_.pop_front();
        if (std::holds_alternative<Frame>(*command)) --queuedFrames_;
      }
      sound = takeSound(mixer_.readyUpTo());
    }
    try {
      if (part_ && !sound.empty()) part_->writeAudio(sound);
      if (command && !handle(*command)) return;
    } catch (...) {
      abandonPart(base::describeCurrentFailure());
      if (command && std::holds_alternative<Stop>(*command)) {
        events_.stopped();
        return;
      }
    }
  }
}

bool CaptureSession::handle(Command& command) {
  if (auto* frame = std::get_if<Frame>(&command)) {
    writeFrame(*frame);
  } else if (auto* attach = std::get_if<Attach>(&command)) {
    part_ = std::move(attach->part);
  } else if (std::holds_alternative<Detach>(command)) {
    finishPart();
  } else {
    finishPart();
    soundStopping_ = true;
    events_.stopped();
    return false;
  }
  return true;
}

void CaptureSession::writeFrame(Frame& frame) {
  if (part_) {  // else paused: the frame came before the pause took effect
    if (!originUs_) {
      originUs_ = frame.timeUs;
      originSlot_ = frame.slot;
    }
    // Each grab fills its own interval of the grabber's schedule, also when it was made a
    // little late; intervals whose frame was dropped stay empty.
    lastFrameIndex_ = frame.slot - originSlot_;
    part_->writeVideo(*frame.picture, lastFrameIndex_);
  }
  // The encoder has copied the picture; it can take the next grab.
  std::lock_guard lock(mutex_);
  if (spareFrames_.size() < static_cast<std::size_t>(maxQueuedFrames_)) {
    spareFrames_.push_back(std::move(frame.picture));
  }
}

// Lock held. The sound of the current part up to clock sample `end`, starting where the
// part's sound left off (silence where the mix has nothing). Without a part the mix is
// discarded; before the part's first frame it is held back for up to a second, because
// that frame fixes where the part's sound begins.
Planes CaptureSession::takeSound(std::int64_t end) {
  if (!part_ || sounds_.empty()) {
    mixer_.skipTo(mixer_.readyUpTo());
    return {};
  }
  if (!originUs_) {
    mixer_.skipTo(mixer_.readyUpTo() - kRecordingSampleRate);
    return {};
  }
  const std::int64_t next = sampleAt(*originUs_) + soundWritten_;
  mixer_.skipTo(next);
  if (end <= next) return {};
  const auto silence = static_cast<std::size_t>(mixer_.position() - next);
  Planes planes = mixer_.take(end);
  if (silence > 0) {
    for (auto& plane : planes) plane.insert(plane.begin(), silence, 0.0f);
  }
  soundWritten_ = end - sampleAt(*originUs_);
  return planes;
}

void CaptureSession::finishPart() {
  if (!part_) return;
  if (originUs_ && !sounds_.empty()) {
    // The part's sound runs to the end of its last frame; the server's blocks arrive
    // after the picture, so give them time.
    const std::int64_t end =
        sampleAt(*originUs_ + (lastFrameIndex_ + 1) * 1'000'000 / settings_.framesPerSecond);
    Planes tail;
    {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, kSoundTailWait, [&] { return mixer_.readyUpTo() >= end; });
      tail = takeSound(end);
    }
    part_->writeAudio(tail);
  }
  std::unique_ptr<PartWriter> part = std::move(part_);
  const bool wroteFrames = originUs_.has_value();
  originUs_.reset();
  lastFrameIndex_ = -1;
  soundWritten_ = 0;
  if (wroteFrames) {
    part->finish();
    return;
  }
  // Not one frame reached this part: like an output that never wrote, it leaves no file.
  const std::filesystem::path path = part->path();
  part.reset();
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// The part cannot be written any further: closing it keeps what reached the disk (its
// fragments so far stay playable), and capture ends, since it has nowhere to go.
void CaptureSession::abandonPart(std::string failure) {
  part_.reset();
  originUs_.reset();
  lastFrameIndex_ = -1;
  soundWritten_ = 0;
  partOpen_ = false;
  screenStopping_ = true;
  soundStopping_ = true;
  events_.writeFailed(std::move(failure));
}

}  // namespace host
