#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// H.264 as MP4 stores it and as an encoder hands it out: the track's decoder configuration
// (avcC) holds the parameter sets, and each sample is a list of NAL units, each prefixed
// by its length; an encoder writes NAL units behind start codes (Annex B) instead. Pure
// byte work: nothing here decodes a picture.
namespace host::h264 {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// The parameter sets that samples refer to by their identifiers.
struct ParameterSets {
  std::vector<Bytes> sequence;  // SPS NAL units, whole
  std::vector<Bytes> picture;   // PPS NAL units, whole
  bool operator==(const ParameterSets&) const = default;
};

// An MP4 track's decoder configuration.
struct DecoderConfiguration {
  int nalLengthSize = 4;  // bytes of each NAL unit's length prefix: 1, 2 or 4
  ParameterSets parameterSets;
};

// Reads an avcC record; nothing when `record` is none (an Annex B header, a short or
// inconsistent record).
std::optional<DecoderConfiguration> readDecoderConfiguration(ByteView record);

// The parameter sets among the NAL units of an Annex B stream, in their order.
ParameterSets parameterSetsOf(ByteView annexB);

// An Annex B access unit as an MP4 sample with `nalLengthSize`-byte length prefixes. Its
// parameter sets are left out: the track's configuration carries them. Throws
// std::length_error when a unit is too long for the prefix.
Bytes sampleOf(ByteView annexB, int nalLengthSize);

// Whether a decoder can start on this sample with nothing before it: its first slice
// belongs to an IDR picture, which begins a new coded video sequence. False for a sample
// that is not a well-formed list of NAL units.
bool beginsSequence(ByteView sample, int nalLengthSize);

}  // namespace host::h264
