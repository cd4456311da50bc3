#include "host/recorder/recording_parts.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <system_error>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "base/file_descriptor.h"
#include "host/linux/ff_decoder.h"
#include "host/linux/ff_input.h"
#include "host/media/mp4_boxes.h"

namespace host {
namespace {

constexpr std::string_view kPartInfix = ".recording-part-";
constexpr std::string_view kPartExtension = ".mp4";

// An MP4 with an H.264 stream, which every part of ours has from its header on.
bool looksLikeOurs(const ff::Input& input) {
  if (std::strstr(input.context()->iformat->name, "mp4") == nullptr) return false;
  return std::any_of(input.info()->streams.begin(), input.info()->streams.end(),
                     [](const ff::StreamInfo& stream) {
                       return stream.kind == ff::MediaKind::video &&
                              stream.parameters->codec_id == AV_CODEC_ID_H264;
                     });
}

// Whether a picture or a sound of the part decodes; stops at the first that does.
bool decodesAnything(ff::Input& input) {
  std::map<int, ff::Decoder> decoders;
  std::vector<int> selected;
  for (const ff::StreamInfo& stream : input.info()->streams) {
    if (stream.kind == ff::MediaKind::other || stream.empty) continue;
    // One thread: frame threads would hold the first picture back until more packets came.
    decoders.emplace(stream.index, ff::Decoder::open(stream, 1));
    selected.push_back(stream.index);
  }
  input.selectStreams(selected);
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
    for (auto& [index, decoder] : decoders) {
      if (more && packet->stream_index != index) continue;
      try {
        decoder.send(more ? packet.get() : nullptr);
      } catch (const std::exception&) {
        continue;  // a damaged packet; a later one may decode
      }
      if (decoder.receive(*frame)) return true;
    }
  }
  return false;
}

// Where the part's complete fragments end: its top-level boxes are walked, and a fragment
// (a "moof" box and the "mdat" box of its samples) that runs past the end of the file, or
// lacks its samples, is where it ends. Nothing when nothing is torn, or when the part
// cannot be read: nothing is cut then.
std::optional<std::uintmax_t> tornFragmentStart(const std::filesystem::path& part) {
  const base::FileDescriptor fd(::open(part.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  std::uint64_t fileSize = 0;
  std::vector<mp4::FileBox> boxes;
  try {
    fileSize = mp4::sizeOfFile(fd.get());
    boxes = mp4::wholeBoxesOfFile(fd.get(), fileSize);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::optional<std::uintmax_t> fragmentStart;  // of a "moof" still waiting for its samples
  for (const mp4::FileBox& box : boxes) {
    if (box.type == "moof") {
      fragmentStart = box.offset;
    } else if (box.type == "mdat") {
      fragmentStart.reset();
    }
  }
  const std::uint64_t end = mp4::endOf(boxes);
  if (end < fileSize) return fragmentStart.value_or(end);
  return fragmentStart;
}

}  // namespace

std::filesystem::path recordingPartPath(const std::filesystem::path& take, std::size_t number) {
  std::filesystem::path part = take;
  part.replace_extension();
  part += std::string(kPartInfix) + std::to_string(number) + std::string(kPartExtension);
  return part;
}

std::string namingTheTake(std::string text, const std::filesystem::path& take,
                          std::size_t partCount) {
  const std::string takeName = take.string();
  for (std::size_t number = 0; number < partCount; ++number) {
    const std::string partName = recordingPartPath(take, number).string();
    for (std::size_t at = text.find(partName); at != std::string::npos;
         at = text.find(partName, at + takeName.size())) {
      text.replace(at, partName.size(), takeName);
    }
  }
  return text;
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
    if (!looksLikeOurs(input)) return PartContent::foreign;
    return decodesAnything(input) ? PartContent::playable : PartContent::withoutFrames;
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
