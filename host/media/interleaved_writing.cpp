/*
 * Merges several packet streams into one muxer in decoding-time order. It keeps one head packet
 * per stream, writes whichever head decodes earliest, then pulls that stream's next packet, until
 * every stream runs dry.
 */
#include "host/media/interleaved_writing.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

#include "host/linux/ff_muxer.h"
#include "host/media/export_checkpoint.h"

namespace host {
namespace {

// Falls back to the presentation time when a packet carries no decoding time.
std::int64_t decodingTime(const AVPacket& packet) {
  return packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
}

}  // namespace

void writeInterleaved(ff::Muxer& muxer, std::vector<PacketStream> streams) {
  std::vector<ff::PacketPtr> heads;
  for (PacketStream& stream : streams) heads.push_back(stream.next());
  for (;;) {
    std::size_t first = streams.size();
    for (std::size_t s = 0; s < streams.size(); ++s) {
      if (heads[s] == nullptr) continue;
      const AVRational base{streams[s].timeBase.num, streams[s].timeBase.den};
      // av_compare_ts compares timestamps across differing time bases. Only a strictly earlier
      // packet replaces the current pick, so ties go to the lower stream index.
      if (first == streams.size() ||
          av_compare_ts(decodingTime(*heads[s]), base, decodingTime(*heads[first]),
                        {streams[first].timeBase.num, streams[first].timeBase.den}) < 0) {
        first = s;
      }
    }
    if (first == streams.size()) return;
    exportCheckpoint();
    muxer.write(*heads[first], streams[first].streamIndex, streams[first].timeBase);
    heads[first] = streams[first].next();
  }
}

}  // namespace host
