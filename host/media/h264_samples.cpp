#include "host/media/h264_samples.h"

#include <cstddef>
#include <functional>
#include <stdexcept>

namespace host::h264 {
namespace {

constexpr std::uint8_t kIdrSlice = 5;
constexpr std::uint8_t kSequenceParameterSet = 7;
constexpr std::uint8_t kPictureParameterSet = 8;

std::uint8_t typeOf(ByteView unit) { return unit.empty() ? 0 : unit[0] & 0x1f; }

bool isSlice(std::uint8_t type) { return type >= 1 && type <= kIdrSlice; }

// Calls `visit` with each NAL unit of an Annex B stream. A unit ends where the next start
// code (00 00 01) begins; the zero bytes before a start code are not part of the unit.
void forEachAnnexBUnit(ByteView stream, const std::function<void(ByteView)>& visit) {
  const std::size_t size = stream.size();
  std::size_t begin = size;  // of the current unit; size while none has started
  std::size_t i = 0;
  while (i + 2 < size) {
    if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
      if (begin < size) {
        std::size_t end = i;
        while (end > begin && stream[end - 1] == 0) --end;
        visit(stream.subspan(begin, end - begin));
      }
      i += 3;
      begin = i;
    } else {
      ++i;
    }
  }
  if (begin < size) visit(stream.subspan(begin));
}

// Calls `visit` with each NAL unit of a length-prefixed sample; false when a length runs
// past the sample's end.
bool forEachSampleUnit(ByteView sample, int nalLengthSize, const std::function<bool(ByteView)>& visit) {
  std::size_t at = 0;
  const auto prefix = static_cast<std::size_t>(nalLengthSize);
  while (at < sample.size()) {
    if (sample.size() - at < prefix) return false;
    std::size_t length = 0;
    for (std::size_t b = 0; b < prefix; ++b) length = (length << 8) | sample[at + b];
    at += prefix;
    if (sample.size() - at < length) return false;
    if (!visit(sample.subspan(at, length))) return true;
    at += length;
  }
  return true;
}

// Reads `count` parameter sets, each behind a 16-bit length, from `record` at `at`.
bool readUnits(ByteView record, std::size_t& at, int count, std::vector<Bytes>& units) {
  for (int n = 0; n < count; ++n) {
    if (record.size() - at < 2) return false;
    const std::size_t length = (std::size_t{record[at]} << 8) | record[at + 1];
    at += 2;
    if (record.size() - at < length) return false;
    units.emplace_back(record.begin() + static_cast<std::ptrdiff_t>(at),
                       record.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
  return true;
}

}  // namespace

std::optional<DecoderConfiguration> readDecoderConfiguration(ByteView record) {
  // version, profile, compatibility, level, length size, count of sequence sets
  if (record.size() < 7 || record[0] != 1) return std::nullopt;
  DecoderConfiguration configuration;
  configuration.nalLengthSize = (record[4] & 0x03) + 1;
  if (configuration.nalLengthSize == 3) return std::nullopt;
  std::size_t at = 6;
  if (!readUnits(record, at, record[5] & 0x1f, configuration.parameterSets.sequence)) return std::nullopt;
  if (at >= record.size()) return std::nullopt;
  const int pictureSets = record[at++];
  if (!readUnits(record, at, pictureSets, configuration.parameterSets.picture)) return std::nullopt;
  return configuration;
}

ParameterSets parameterSetsOf(ByteView annexB) {
  ParameterSets sets;
  forEachAnnexBUnit(annexB, [&](ByteView unit) {
    if (typeOf(unit) == kSequenceParameterSet) sets.sequence.emplace_back(unit.begin(), unit.end());
    if (typeOf(unit) == kPictureParameterSet) sets.picture.emplace_back(unit.begin(), unit.end());
  });
  return sets;
}

Bytes sampleOf(ByteView annexB, int nalLengthSize) {
  Bytes sample;
  sample.reserve(annexB.size() + 16);
  forEachAnnexBUnit(annexB, [&](ByteView unit) {
    const std::uint8_t type = typeOf(unit);
    if (unit.empty() || type == kSequenceParameterSet || type == kPictureParameterSet) return;
    if (nalLengthSize < 4 && unit.size() >> (8 * nalLengthSize) != 0) {
      throw std::length_error("A NAL unit is too long for the track's length prefix");
    }
    for (int shift = 8 * (nalLengthSize - 1); shift >= 0; shift -= 8) {
      sample.push_back(static_cast<std::uint8_t>(unit.size() >> shift));
    }
    sample.insert(sample.end(), unit.begin(), unit.end());
  });
  return sample;
}

bool beginsSequence(ByteView sample, int nalLengthSize) {
  std::uint8_t firstSlice = 0;
  const bool wellFormed = forEachSampleUnit(sample, nalLengthSize, [&](ByteView unit) {
    if (!isSlice(typeOf(unit))) return true;
    firstSlice = typeOf(unit);
    return false;
  });
  return wellFormed && firstSlice == kIdrSlice;
}

}  // namespace host::h264
