#include "host/recorder/recording_parts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "host/linux/ff_decoder.h"
#include "host/linux/ff_input.h"

namespace host {
namespace {

constexpr std::string_view kPartInfix = ".recording-part-";
constexpr std::string_view kPartExtension = ".mp4";

// The H.264 stream of an MP4, which every part of ours has from its header on.
const ff::StreamInfo* ourVideoStream(const ff::Input& input) {
  if (std::strstr(input.context()->iformat->name, "mp4") == nullptr) return nullptr;
  for (const ff::StreamInfo& stream : input.info()->streams) {
    if (stream.kind == ff::MediaKind::video && stream.parameters->codec_id == AV_CODEC_ID_H264) {
      return &stream;
    }
  }
  return nullptr;
}

bool decodesAPicture(ff::Input& input, const ff::StreamInfo& stream) {
  input.selectStreams({stream.index});
  // One thread: frame threads would hold the first picture back until more packets came.
  ff::Decoder decoder = ff::Decoder::open(stream, 1);
  ff::PacketPtr packet = ff::allocatePacket();
  ff::FramePtr frame = ff::allocateFrame();
  bool more = true;
  while (more) {
    // A part cut off by a crash ends in a torn fragment; what precedes it still counts.
    try {
      more = input.read(*packet);
    } catch (const std::exception&) {
      more = false;
    }
    if (more && packet->stream_index != stream.index) continue;
    try {
      decoder.send(more ? packet.get() : nullptr);
    } catch (const std::exception&) {
      continue;  // a damaged packet; a later one may decode
    }
    if (decoder.receive(*frame)) return true;
  }
  return false;
}

// Where the part's complete fragments end: its top-level boxes are walked, and a fragment
// (a "moof" box and the "mdat" box of its samples) that runs past the end of the file, or
// lacks its samples, is where it ends. Nothing when nothing is torn.
std::optional<std::uintmax_t> tornFragmentStart(const std::filesystem::path& part) {
  std::ifstream in(part, std::ios::binary);
  std::error_code error;
  const std::uintmax_t fileSize = std::filesystem::file_size(part, error);
  if (!in || error) return std::nullopt;
  std::uintmax_t position = 0;
  std::optional<std::uintmax_t> fragmentStart;  // of a "moof" still waiting for its samples
  std::array<unsigned char, 16> header{};
  while (position < fileSize) {
    in.seekg(static_cast<std::streamoff>(position));
    if (fileSize - position < 8 || !in.read(reinterpret_cast<char*>(header.data()), 8)) {
      return fragmentStart.value_or(position);
    }
    std::uintmax_t size = (std::uintmax_t(header[0]) << 24) | (header[1] << 16) |
                          (header[2] << 8) | header[3];
    const std::string type(reinterpret_cast<const char*>(header.data()) + 4, 4);
    std::uintmax_t headerSize = 8;
    if (size == 1) {  // a 64-bit size follows
      if (fileSize - position < 16 || !in.read(reinterpret_cast<char*>(header.data()) + 8, 8)) {
        return fragmentStart.value_or(position);
      }
      size = 0;
      for (int i = 8; i < 16; ++i) size = (size << 8) | header[static_cast<std::size_t>(i)];
      headerSize = 16;
    }
    // A box without a size of its own runs to the end: ours never do, unless torn.
    if (size < headerSize || size > fileSize - position) return fragmentStart.value_or(position);
    if (type == "moof") {
      fragmentStart = position;
    } else if (type == "mdat") {
      fragmentStart.reset();
    }
    position += size;
  }
  return fragmentStart;
}

}  // namespace

std::filesystem::path recordingPartPath(const std::filesystem::path& take, std::size_t number) {
  std::filesystem::path part = take;
  part.replace_extension();
  part += std::string(kPartInfix) + std::to_string(number) + std::string(kPartExtension);
  return part;
}

std::optional<PartName> parsePartName(const std::string& fileName) {
  if (!fileName.ends_with(kPartExtension)) return std::nullopt;
  const std::string_view rest(fileName.data(), fileName.size() - kPartExtension.size());
  const std::size_t infix = rest.rfind(kPartInfix);
  if (infix == std::string_view::npos || infix == 0) return std::nullopt;
  const std::string_view digits = rest.substr(infix + kPartInfix.size());
  // Only the numbers recordingPartPath writes: decimal, no sign, no leading zero.
  if (digits.empty() || digits.size() > 9 || (digits.size() > 1 && digits.front() == '0') ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return PartName{std::string(rest.substr(0, infix)), std::stoul(std::string(digits))};
}

PartContent inspectPart(const std::filesystem::path& part) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(part, error))) {
    return PartContent::missing;
  }
  // Killed before its header reached the disk: nothing in it to keep.
  if (std::filesystem::file_size(part, error) == 0 && !error) return PartContent::withoutFrames;
  try {
    ff::Input input = ff::Input::open(part);
    const ff::StreamInfo* video = ourVideoStream(input);
    if (video == nullptr) return PartContent::foreign;
    return decodesAPicture(input, *video) ? PartContent::playable : PartContent::withoutFrames;
  } catch (const std::exception&) {
    return PartContent::foreign;
  }
}

PartContent salvagePart(const std::filesystem::path& part) {
  const PartContent content = inspectPart(part);
  if (content != PartContent::playable) return content;
  const std::optional<std::uintmax_t> torn = tornFragmentStart(part);
  if (!torn) return content;
  // The torn fragment cannot be played to its end, and a join would fail on it.
  std::error_code error;
  std::filesystem::resize_file(part, *torn, error);
  return error ? PartContent::foreign : inspectPart(part);
}

}  // namespace host
