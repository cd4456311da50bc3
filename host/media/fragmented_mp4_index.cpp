#include "host/media/fragmented_mp4_index.h"

#include <algorithm>
#include <map>
#include <optional>

namespace host::mp4 {
namespace {

// Track fragment header flags.
constexpr std::uint32_t kBaseDataOffset = 0x1;
constexpr std::uint32_t kDescriptionIndex = 0x2;
constexpr std::uint32_t kDefaultDuration = 0x8;
constexpr std::uint32_t kDefaultSize = 0x10;
constexpr std::uint32_t kDefaultFlags = 0x20;
constexpr std::uint32_t kBaseIsMoof = 0x20000;
constexpr std::uint32_t kKnownFragmentHeaderFlags = kBaseDataOffset | kDescriptionIndex |
                                                    kDefaultDuration | kDefaultSize |
                                                    kDefaultFlags | kBaseIsMoof;

// Track run flags.
constexpr std::uint32_t kDataOffset = 0x1;
constexpr std::uint32_t kFirstSampleFlags = 0x4;
constexpr std::uint32_t kSampleDuration = 0x100;
constexpr std::uint32_t kSampleSize = 0x200;
constexpr std::uint32_t kSampleFlags = 0x400;
constexpr std::uint32_t kCompositionOffset = 0x800;
constexpr std::uint32_t kKnownRunFlags = kDataOffset | kFirstSampleFlags | kSampleDuration |
                                         kSampleSize | kSampleFlags | kCompositionOffset;

// A sample that is not a sync sample, or depends on others, is no place to start decoding.
bool isSync(std::uint32_t sampleFlags) {
  constexpr std::uint32_t kNonSync = 0x10000;
  const std::uint32_t dependsOn = (sampleFlags >> 24) & 0x3;
  return (sampleFlags & kNonSync) == 0 && dependsOn != 1;
}

struct SampleDefaults {
  std::uint32_t descriptionIndex = 1;
  std::uint32_t duration = 0;
  std::uint32_t size = 0;
  std::uint32_t flags = 0;
};

// A track as the fragments fill it.
struct TrackState {
  TrackIndex index;
  SampleDefaults defaults;     // from the track's "trex"
  std::uint64_t mediaEnd = 0;  // the decode time after its last sample so far
};

std::uint32_t trackIdOf(const Box& trak) {
  ByteReader tkhd(onlyBox(boxesIn(trak.body), "tkhd").body);
  const FullBoxHeader header = tkhd.fullBoxHeader();
  tkhd.sized(header.version);  // creation time
  tkhd.sized(header.version);  // modification time
  return tkhd.u32();
}

// The sample table of the initial index must be empty: the samples are all in fragments.
void checkWithoutSamples(const Box& trak) {
  const std::vector<Box> children = boxesIn(trak.body);
  if (std::any_of(children.begin(), children.end(),
                  [](const Box& box) { return box.type == "edts"; })) {
    throw LayoutError("an edit list");
  }
  const Box stbl =
      onlyBox(boxesIn(onlyBox(boxesIn(onlyBox(children, "mdia").body), "minf").body), "stbl");
  ByteReader stts(onlyBox(boxesIn(stbl.body), "stts").body);
  stts.fullBoxHeader();
  if (stts.u32() != 0) throw LayoutError("samples in the initial index");
}

// A handful of tracks: a search is quicker than a map.
TrackState& trackWithId(std::vector<TrackState>& tracks, std::uint32_t id) {
  const auto found = std::find_if(tracks.begin(), tracks.end(),
                                  [&](const TrackState& track) { return track.index.id == id; });
  if (found == tracks.end()) throw LayoutError("a track that is not in the initial index");
  return *found;
}

// The tracks in the order of the initial index.
std::vector<TrackState> tracksOf(const Bytes& moov) {
  const std::vector<Box> children = boxesIn(boxesIn(moov).front().body);
  std::vector<TrackState> tracks;
  for (const Box& box : children) {
    if (box.type != "trak") continue;
    checkWithoutSamples(box);
    TrackState track;
    track.index.id = trackIdOf(box);
    track.index.trak.assign(box.whole.begin(), box.whole.end());
    tracks.push_back(std::move(track));
  }
  for (const Box& trex : boxesIn(onlyBox(children, "mvex").body)) {
    if (trex.type != "trex") continue;
    ByteReader reader(trex.body);
    reader.fullBoxHeader();
    TrackState& track = trackWithId(tracks, reader.u32());
    track.defaults = {reader.u32(), reader.u32(), reader.u32(), reader.u32()};
  }
  return tracks;
}

// The bodies of the file's "mdat" boxes, by where they end, to check that each chunk lies
// in one.
using MediaData = std::map<std::uint64_t, std::uint64_t>;  // end → start

void checkInMediaData(const MediaData& media, std::uint64_t offset, std::uint64_t size) {
  const auto holder = media.upper_bound(offset);
  if (holder == media.end() || offset < holder->second || size > holder->first - offset) {
    throw LayoutError("samples outside the media data");
  }
}

// The samples of one run, which start at `base` plus its data offset, or at `next` (where
// the previous run of the fragment ended) when it has none.
void readRun(ByteReader& run, const FullBoxHeader& header, const SampleDefaults& defaults,
             std::uint64_t base, std::uint64_t& next, const MediaData& media, TrackIndex& track) {
  if ((header.flags & ~kKnownRunFlags) != 0) throw LayoutError("unknown track run flags");
  const std::uint32_t count = run.u32();
  std::uint64_t start = next;
  if (header.flags & kDataOffset) start = base + static_cast<std::int32_t>(run.u32());
  std::optional<std::uint32_t> firstFlags;
  if (header.flags & kFirstSampleFlags) firstFlags = run.u32();
  Chunk chunk{.offset = start, .samples = count, .descriptionIndex = defaults.descriptionIndex};
  std::uint64_t chunkSize = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    Sample sample;
    sample.duration = header.flags & kSampleDuration ? run.u32() : defaults.duration;
    sample.size = header.flags & kSampleSize ? run.u32() : defaults.size;
    std::uint32_t flags = header.flags & kSampleFlags ? run.u32() : defaults.flags;
    if (i == 0 && firstFlags) flags = *firstFlags;
    if (header.flags & kCompositionOffset) {
      sample.compositionOffset = run.u32();
      // Readers shift the decode times of fragments with negative offsets and those of a
      // regular index differently: the take would not play the same.
      if (header.version == 1 && static_cast<std::int32_t>(sample.compositionOffset) < 0) {
        throw LayoutError("negative composition offsets");
      }
    }
    sample.sync = isSync(flags);
    chunkSize += sample.size;
    track.samples.push_back(sample);
  }
  if (count == 0) return;
  checkInMediaData(media, chunk.offset, chunkSize);
  track.chunks.push_back(chunk);
  next = chunk.offset + chunkSize;
}

void readTrackFragment(const Box& traf, std::uint64_t moofOffset, const MediaData& media,
                       std::vector<TrackState>& tracks) {
  const std::vector<Box> children = boxesIn(traf.body);
  ByteReader tfhd(onlyBox(children, "tfhd").body);
  const FullBoxHeader header = tfhd.fullBoxHeader();
  if ((header.flags & ~kKnownFragmentHeaderFlags) != 0)
    throw LayoutError("unknown track fragment flags");
  TrackState& track = trackWithId(tracks, tfhd.u32());
  std::uint64_t base = moofOffset;
  if (header.flags & kBaseDataOffset) {
    base = tfhd.u64();
  } else if (!(header.flags & kBaseIsMoof)) {
    // Without either, the base is where the previous fragment's data ended: not ours.
    throw LayoutError("a track fragment without a data base");
  }
  SampleDefaults defaults = track.defaults;
  if (header.flags & kDescriptionIndex) defaults.descriptionIndex = tfhd.u32();
  if (header.flags & kDefaultDuration) defaults.duration = tfhd.u32();
  if (header.flags & kDefaultSize) defaults.size = tfhd.u32();
  if (header.flags & kDefaultFlags) defaults.flags = tfhd.u32();

  TrackIndex& index = track.index;
  std::uint64_t next = base;
  for (const Box& box : children) {
    if (box.type == "tfhd") continue;
    ByteReader reader(box.body);
    const FullBoxHeader boxHeader = reader.fullBoxHeader();
    if (box.type == "tfdt") {
      // A fragment that starts later than the last one ended: the last sample lasts
      // until it, as readers of the fragments play it. One that starts earlier cannot be
      // told in a regular index.
      const std::uint64_t start = reader.sized(boxHeader.version);
      if (start < track.mediaEnd || (start > track.mediaEnd && index.samples.empty())) {
        throw LayoutError("a fragment out of time");
      }
      if (start > track.mediaEnd) {
        const std::uint64_t longer = index.samples.back().duration + (start - track.mediaEnd);
        if (longer > UINT32_MAX) throw LayoutError("a gap too long");
        index.samples.back().duration = static_cast<std::uint32_t>(longer);
        track.mediaEnd = start;
      }
    } else if (box.type == "trun") {
      const std::size_t before = index.samples.size();
      readRun(reader, boxHeader, defaults, base, next, media, index);
      for (std::size_t i = before; i < index.samples.size(); ++i)
        track.mediaEnd += index.samples[i].duration;
    } else {
      throw LayoutError("a " + box.type + " box in a track fragment");
    }
  }
}

}  // namespace

FragmentedIndex readFragmentedIndex(int fd, std::uint64_t fileSize) {
  const std::vector<FileBox> boxes = boxesOfFile(fd, fileSize);
  if (boxes.size() < 2 || boxes[0].type != "ftyp" || boxes[1].type != "moov") {
    throw LayoutError("no ftyp and moov at the start");
  }
  FragmentedIndex result{.moovOffset = boxes[1].offset, .fileSize = fileSize};
  result.moov = readAt(fd, boxes[1].offset, boxes[1].size);
  std::vector<TrackState> tracks = tracksOf(result.moov);

  MediaData media;
  for (const FileBox& box : boxes) {
    if (box.type == "mdat") media.emplace(box.offset + box.size, box.offset + box.headerSize);
  }
  for (std::size_t i = 2; i < boxes.size(); ++i) {
    const FileBox& box = boxes[i];
    if (box.type == "mdat" || box.type == "mfra" || box.type == "free" || box.type == "skip")
      continue;
    if (box.type != "moof") throw LayoutError("a " + box.type + " box among the fragments");
    const Bytes moof = readAt(fd, box.offset, box.size);
    for (const Box& child : boxesIn(ByteView(moof).subspan(box.headerSize))) {
      if (child.type == "traf") {
        readTrackFragment(child, box.offset, media, tracks);
      } else if (child.type != "mfhd") {
        throw LayoutError("a " + child.type + " box in a fragment");
      }
    }
  }
  for (TrackState& track : tracks) result.tracks.push_back(std::move(track.index));
  return result;
}

}  // namespace host::mp4
