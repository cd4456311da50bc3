#pragma once

#include <functional>
#include <vector>

#include "host/linux/ff_handles.h"
#include "host/linux/ff_input.h"

namespace host::ff {
class Muxer;
}

namespace host {

// One stream's packets on their way into a muxer.
struct PacketStream {
  std::function<ff::PacketPtr()> next;  // null at the end
  int streamIndex = 0;                  // in the muxer
  ff::Rational timeBase;                // of the packets' timestamps
};

// Writes every packet of `streams` to `muxer`, always from the stream whose next packet
// decodes first, so that the muxer holds few packets back. Blocking; any thread.
void writeInterleaved(ff::Muxer& muxer, std::vector<PacketStream> streams);

}  // namespace host
