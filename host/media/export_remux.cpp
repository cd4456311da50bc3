/*
 * Copies a file's video and audio packets unchanged into a new container. Streams of any other
 * kind are left out. Each kept stream gets an output stream with its parameters and time base.
 * Packets are then written in the order they are read.
 */
#include "host/media/export_remux.h"

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "host/linux/ff_muxer.h"

namespace host {

void remuxFile(const std::filesystem::path& input, const std::filesystem::path& output,
               IndexPlacement index) {
  ff::Input source = ff::Input::open(input);
  ff::Muxer muxer = ff::Muxer::create(output);
  // Output stream per input stream; -1 for streams that are not copied.
  std::vector<int> outputOf(source.info()->streams.size(), -1);
  std::vector<int> copied;
  for (const ff::StreamInfo& stream : source.info()->streams) {
    if (stream.kind == ff::MediaKind::other) continue;
    outputOf[static_cast<std::size_t>(stream.index)] =
        muxer.addStream(*stream.parameters, stream.timeBase);
    copied.push_back(stream.index);
  }
  source.selectStreams(copied);
  muxer.begin(muxerOptions(index));
  ff::PacketPtr packet = ff::allocatePacket();
  while (source.read(*packet)) {
    const auto stream = static_cast<std::size_t>(packet->stream_index);
    // Skips packets of any stream that got no output stream, since those have -1 in outputOf.
    if (outputOf[stream] < 0) continue;
    muxer.write(*packet, outputOf[stream], source.info()->streams[stream].timeBase);
  }
  muxer.finish();
}

}  // namespace host
