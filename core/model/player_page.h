#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/model/sidecar.h"
#include "core/model/storyboard.h"

namespace core {

// The share folder's "index.html": one self-contained page that plays "video.mp4" beside
// it with the take's chapters, a searchable transcript and a speed control, and that loads
// nothing else. Every text that comes from the take is escaped; the page's script reads
// the document through textContent and never turns data into markup.
class PlayerPage {
 public:
  PlayerPage() = delete;

  // The page for the take's title (else "Recording"), its chapters in stored order and
  // the storyboard's output cues. UTF-8, without a final line feed. Throws what the
  // storyboard's outputCues throws for a cut that cannot be listed.
  static std::string generate(const Sidecar& sidecar, const Storyboard& storyboard);

  // "&", "<", ">", '"' and "'" as character references ("&amp;" first).
  static std::string escape(std::string_view text);
  // "m:ss" of a position in milliseconds, minutes without leading zeros: 65432 gives
  // "1:05", 3725000 gives "62:05".
  static std::string timeLabel(std::int64_t ms);
};

}  // namespace core
