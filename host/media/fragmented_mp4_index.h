#pragma once

#include <cstdint>
#include <vector>

#include "host/media/mp4_boxes.h"

// The sample index of a fragmented MP4 as our recorder and FFmpeg write it (an empty
// initial "moov", fragments whose data offsets count from their "moof"), read from the
// file's headers alone.
namespace host::mp4 {

struct Sample {
  std::uint32_t duration = 0;           // in the track's time scale
  std::uint32_t size = 0;               // bytes
  std::uint32_t compositionOffset = 0;  // in the track's time scale, after the decode time
  bool sync = true;
};

// Samples that lie end to end in the file from `offset`, all with one sample description.
struct Chunk {
  std::uint64_t offset = 0;
  std::uint32_t samples = 0;
  std::uint32_t descriptionIndex = 1;
};

struct TrackIndex {
  std::uint32_t id = 0;
  Bytes trak;  // the track's box in the initial "moov", without samples
  std::vector<Sample> samples;
  std::vector<Chunk> chunks;
};

struct FragmentedIndex {
  Bytes moov;                      // the initial "moov" box, whole
  std::uint64_t moovOffset = 0;    // where it starts: right after the "ftyp" box
  std::uint64_t fileSize = 0;      // everything from moovOffset on is the index and fragments
  std::vector<TrackIndex> tracks;  // in the order of the initial "moov"
};

// Reads the open file `fd` of `fileSize` bytes. Anything it does not know how to carry
// over whole into a regular index (an edit list, flags it does not know, a fragment whose
// samples lie outside an "mdat", a gap that goes back in time…) is a LayoutError saying
// what. Blocking; reads headers only, never the samples.
FragmentedIndex readFragmentedIndex(int fd, std::uint64_t fileSize);

}  // namespace host::mp4
