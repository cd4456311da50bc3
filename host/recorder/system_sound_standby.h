#pragma once

#include <memory>

// What the computer plays, listened to before a recording asks for it. The monitor of an
// output that was playing before it opened stays silent for what the player had already
// handed the server (up to seconds): a feed opened only at the start would miss the take's
// first moments. While a recording with system sound may start soon (the palette shows a
// source with system audio on), the feed is kept open and its last second kept in memory,
// never written anywhere until a recording takes it. Main thread only.
namespace host {

class SoundFeed;

class SystemSoundStandby {
 public:
  SystemSoundStandby();
  // Closes the feed off the main thread.
  ~SystemSoundStandby();
  SystemSoundStandby(const SystemSoundStandby&) = delete;
  SystemSoundStandby& operator=(const SystemSoundStandby&) = delete;

  // Wanted: the feed is opened off the main thread, unless it is open or opening. Not
  // wanted: it is closed, off the main thread; a recording that took it keeps it until it
  // ends. A feed that cannot be opened is only logged.
  void setWanted(bool wanted);
  // The open feed, or null while none is open (or it has failed).
  std::shared_ptr<SoundFeed> feed() const;

 private:
  struct State {
    bool wanted = false;
    bool opening = false;
    std::shared_ptr<SoundFeed> feed;
  };
  void open();

  std::shared_ptr<State> state_;
};

}  // namespace host
