/*
 * Decides whether two streams can share one decoder by comparing their codec, picture, sample and
 * channel parameters and their decoder configuration bytes.
 */
#include "host/media/stream_coding.h"

#include <cstring>

extern "C" {
#include <libavcodec/codec_par.h>
}

namespace host {

bool codedAlike(const ff::StreamInfo& first, const ff::StreamInfo& second) {
  const AVCodecParameters& a = *first.parameters;
  const AVCodecParameters& b = *second.parameters;
  // Sizes are compared before the bytes, so memcmp reads only as many bytes as both buffers hold,
  // and a zero-size configuration skips it.
  return a.codec_type == b.codec_type && a.codec_id == b.codec_id && a.width == b.width &&
         a.height == b.height && a.format == b.format && a.sample_rate == b.sample_rate &&
         a.ch_layout.nb_channels == b.ch_layout.nb_channels &&
         a.extradata_size == b.extradata_size &&
         (a.extradata_size == 0 || std::memcmp(a.extradata, b.extradata, a.extradata_size) == 0);
}

}  // namespace host
