#pragma once

#include <cstdint>
#include <vector>

#include "host/contract/capture_services.h"

// Joining the words of the pieces that longer speech is cut into.
namespace host {

// Appends `piece`, the words heard in a piece that begins before the cut at `cutMs`, to
// `words`, whose last words were heard in the piece before, which reaches past the cut.
// Both pieces heard the overlap, so each word there comes twice, perhaps told apart
// differently: a word belongs to the piece before when its middle lies before the cut;
// of the piece after, only the words whose middle lies after the last word kept before
// the cut are added. A word spoken across the cut is thus kept once, and none is lost.
// All times in the take's timeline, in milliseconds; both lists in order.
void appendAcrossCut(std::vector<WordTiming>& words, std::vector<WordTiming> piece,
                     std::int64_t cutMs);

}  // namespace host
