#include "host/media/fragmented_mp4_finalizer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

#include "base/file_descriptor.h"
#include "host/media/fragmented_mp4_index.h"

namespace host {
namespace {

using namespace mp4;

// The sample tables of a track, all rebuilt from its fragments.
constexpr std::array<std::string_view, 15> kSampleTables = {"stts", "ctts", "cslg", "stss", "stps",
                                                            "sdtp", "stsc", "stsz", "stz2", "stco",
                                                            "co64", "sbgp", "subs", "saiz", "saio"};

bool isSampleTable(const Box& box) {
  return std::find(kSampleTables.begin(), kSampleTables.end(), box.type) != kSampleTables.end();
}

std::uint64_t mediaDuration(const TrackIndex& track) {
  std::uint64_t total = 0;
  for (const Sample& sample : track.samples) total += sample.duration;
  return total;
}

// `duration` in `to` units per second from `from` units, rounded up so the track is never
// cut short.
std::uint64_t rescaleUp(std::uint64_t duration, std::uint32_t from, std::uint32_t to) {
  if (from == 0) throw LayoutError("a time scale of zero");
  const unsigned __int128 scaled =
      (static_cast<unsigned __int128>(duration) * to + from - 1) / from;
  return static_cast<std::uint64_t>(scaled);
}

// The time scale of an "mvhd" or "mdhd" box: after the version, flags and two times.
std::uint32_t timeScaleOf(const Box& header) {
  ByteReader reader(header.body);
  const std::uint8_t version = reader.fullBoxHeader().version;
  reader.sized(version);
  reader.sized(version);
  return reader.u32();
}

// An "mvhd", "tkhd" or "mdhd" box with its duration set and every other field kept; in
// version 1 when the duration needs 64 bits.
void writeWithDuration(BoxWriter& out, const Box& header, std::uint64_t duration) {
  ByteReader reader(header.body);
  auto [version, flags] = reader.fullBoxHeader();
  const std::uint64_t created = reader.sized(version);
  const std::uint64_t modified = reader.sized(version);
  const ByteView beforeDuration = reader.take(header.type == "tkhd" ? 8 : 4);
  reader.sized(version);
  const ByteView rest = reader.take(reader.remaining());
  if (duration > UINT32_MAX) version = 1;
  out.openFull(header.type, version, flags);
  out.sized(version, created);
  out.sized(version, modified);
  out.bytes(beforeDuration);
  out.sized(version, duration);
  out.bytes(rest);
  out.close();
}

// A table of runs of samples with one value of `field` each: (count, value) pairs.
template <typename Field>
void writeRuns(BoxWriter& out, std::string_view type, const std::vector<Sample>& samples,
               Field field) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
  for (const Sample& sample : samples) {
    const std::uint32_t value = field(sample);
    if (!runs.empty() && runs.back().second == value) {
      ++runs.back().first;
    } else {
      runs.emplace_back(1, value);
    }
  }
  out.openFull(type, 0, 0);
  out.u32(static_cast<std::uint32_t>(runs.size()));
  for (const auto& [count, value] : runs) {
    out.u32(count);
    out.u32(value);
  }
  out.close();
}

void writeTimes(BoxWriter& out, const TrackIndex& track) {
  writeRuns(out, "stts", track.samples, [](const Sample& s) { return s.duration; });
  // Without the box every sample is shown at its decode time.
  if (std::any_of(track.samples.begin(), track.samples.end(),
                  [](const Sample& s) { return s.compositionOffset != 0; })) {
    writeRuns(out, "ctts", track.samples, [](const Sample& s) { return s.compositionOffset; });
  }
}

// Without the box every sample is a sync sample.
void writeSyncSamples(BoxWriter& out, const TrackIndex& track) {
  if (std::all_of(track.samples.begin(), track.samples.end(),
                  [](const Sample& s) { return s.sync; }))
    return;
  std::vector<std::uint32_t> numbers;
  for (std::size_t i = 0; i < track.samples.size(); ++i) {
    if (track.samples[i].sync) numbers.push_back(static_cast<std::uint32_t>(i + 1));
  }
  out.openFull("stss", 0, 0);
  out.u32(static_cast<std::uint32_t>(numbers.size()));
  for (const std::uint32_t number : numbers) out.u32(number);
  out.close();
}

void writeChunks(BoxWriter& out, const TrackIndex& track) {
  std::vector<std::array<std::uint32_t, 3>> changes;  // first chunk, samples, description
  for (std::size_t i = 0; i < track.chunks.size(); ++i) {
    const Chunk& chunk = track.chunks[i];
    if (changes.empty() || changes.back()[1] != chunk.samples ||
        changes.back()[2] != chunk.descriptionIndex) {
      changes.push_back({static_cast<std::uint32_t>(i + 1), chunk.samples, chunk.descriptionIndex});
    }
  }
  out.openFull("stsc", 0, 0);
  out.u32(static_cast<std::uint32_t>(changes.size()));
  for (const auto& change : changes) {
    for (const std::uint32_t field : change) out.u32(field);
  }
  out.close();

  const std::vector<Sample>& samples = track.samples;
  const bool oneSize = !samples.empty() &&
                       std::all_of(samples.begin(), samples.end(),
                                   [&](const Sample& s) { return s.size == samples.front().size; });
  out.openFull("stsz", 0, 0);
  out.u32(oneSize ? samples.front().size : 0);
  out.u32(static_cast<std::uint32_t>(samples.size()));
  if (!oneSize) {
    for (const Sample& sample : samples) out.u32(sample.size);
  }
  out.close();

  const bool wide = std::any_of(track.chunks.begin(), track.chunks.end(),
                                [](const Chunk& chunk) { return chunk.offset > UINT32_MAX; });
  out.openFull(wide ? "co64" : "stco", 0, 0);
  out.u32(static_cast<std::uint32_t>(track.chunks.size()));
  for (const Chunk& chunk : track.chunks) out.sized(wide ? 1 : 0, chunk.offset);
  out.close();
}

void writeSampleTable(BoxWriter& out, const Box& stbl, const TrackIndex& track) {
  const std::vector<Box> children = boxesIn(stbl.body);
  out.open("stbl");
  out.bytes(onlyBox(children, "stsd").whole);
  writeTimes(out, track);
  writeSyncSamples(out, track);
  writeChunks(out, track);
  for (const Box& box : children) {
    if (box.type != "stsd" && !isSampleTable(box)) out.bytes(box.whole);
  }
  out.close();
}

// A box rebuilt with `rebuild` deciding, child by child, what to write in its place; a
// child it leaves alone is copied.
template <typename Rebuild>
void writeRebuilt(BoxWriter& out, const Box& box, Rebuild rebuild) {
  out.open(box.type);
  for (const Box& child : boxesIn(box.body)) {
    if (!rebuild(child)) out.bytes(child.whole);
  }
  out.close();
}

// The track's duration in the movie's time scale.
std::uint64_t movieDuration(const TrackIndex& track, std::uint32_t movieScale) {
  const Box mdia = onlyBox(boxesIn(boxesIn(track.trak).front().body), "mdia");
  return rescaleUp(mediaDuration(track), timeScaleOf(onlyBox(boxesIn(mdia.body), "mdhd")),
                   movieScale);
}

// The track's box with its samples and durations.
void writeTrack(BoxWriter& out, const TrackIndex& track, std::uint32_t movieScale) {
  const auto inMinf = [&](const Box& child) {
    if (child.type != "stbl") return false;
    writeSampleTable(out, child, track);
    return true;
  };
  const auto inMdia = [&](const Box& child) {
    if (child.type == "mdhd") {
      writeWithDuration(out, child, mediaDuration(track));
    } else if (child.type == "minf") {
      writeRebuilt(out, child, inMinf);
    } else {
      return false;
    }
    return true;
  };
  writeRebuilt(out, boxesIn(track.trak).front(), [&](const Box& child) {
    if (child.type == "tkhd") {
      writeWithDuration(out, child, movieDuration(track, movieScale));
    } else if (child.type == "mdia") {
      writeRebuilt(out, child, inMdia);
    } else {
      return false;
    }
    return true;
  });
}

// The full index: the initial one with every track's samples and the durations they add
// up to, without the defaults for fragments.
Bytes regularMoov(const FragmentedIndex& index) {
  const Box moov = boxesIn(index.moov).front();
  const std::uint32_t movieScale = timeScaleOf(onlyBox(boxesIn(moov.body), "mvhd"));
  std::uint64_t longest = 0;
  for (const TrackIndex& track : index.tracks)
    longest = std::max(longest, movieDuration(track, movieScale));
  BoxWriter out;
  std::size_t tracksWritten = 0;
  writeRebuilt(out, moov, [&](const Box& child) {
    if (child.type == "mvhd") {
      writeWithDuration(out, child, longest);
    } else if (child.type == "trak") {
      writeTrack(out, index.tracks.at(tracksWritten++), movieScale);
    } else if (child.type != "mvex") {
      return false;
    }
    return true;
  });
  return out.take();
}

void flush(int fd) {
  if (::fsync(fd) != 0)
    throw std::system_error(errno, std::generic_category(), "Cannot flush file");
}

// Appends the regular index after everything in the file. Readers take the first "moov"
// and skip this one, so the file stays what it was; on failure it is cut back.
void appendIndex(int fd, const FragmentedIndex& index, ByteView moov) {
  try {
    writeAt(fd, moov, index.fileSize);
    flush(fd);
  } catch (...) {
    // What was written beyond the old end is unused by any reader; cutting it back is tidy,
    // not needed.
    [[maybe_unused]] const int ignored = ::ftruncate(fd, static_cast<off_t>(index.fileSize));
    throw;
  }
}

// Overwrites the start of the initial index with the header of one media data box that
// reaches up to the appended index. The 16 bytes lie in the file's first sector, which a
// disk writes whole.
void wrapInMediaData(int fd, const FragmentedIndex& index) {
  BoxWriter header;
  header.u32(1);  // the 64-bit size follows the type
  header.bytes(ByteView(reinterpret_cast<const std::uint8_t*>("mdat"), 4));
  header.u64(index.fileSize - index.moovOffset);
  const Bytes bytes = header.take();
  try {
    writeAt(fd, bytes, index.moovOffset);
  } catch (...) {
    [[maybe_unused]] const int ignored = ::ftruncate(fd, static_cast<off_t>(index.fileSize));
    throw;
  }
  flush(fd);
}

}  // namespace

std::optional<std::string> finalizeFragmentedMp4(const std::filesystem::path& path) {
  try {
    const base::FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0) throw std::system_error(errno, std::generic_category(), "Cannot open file");
    const FragmentedIndex index = readFragmentedIndex(fd.get(), sizeOfFile(fd.get()));
    appendIndex(fd.get(), index, regularMoov(index));
    wrapInMediaData(fd.get(), index);
    return std::nullopt;
  } catch (const std::exception& failure) {
    return failure.what();
  }
}

}  // namespace host
