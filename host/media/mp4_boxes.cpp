/*
 * Parses and builds MP4 boxes. boxesIn splits an in-memory range into boxes, while the file
 * functions walk top-level box headers with positioned reads and never load bodies. BoxWriter
 * appends fields to one buffer, reserving each box's size and patching it on close. ByteReader
 * underlies both parsers and turns any overrun into a LayoutError.
 */
#include "host/media/mp4_boxes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <system_error>

namespace host::mp4 {
namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kLargeHeaderSize = 16;

std::uint64_t bigEndian(ByteView bytes) {
  std::uint64_t value = 0;
  for (const std::uint8_t byte : bytes) value = (value << 8) | byte;
  return value;
}

// Takes bytes 4 to 7 of the header; every caller has at least 8 bytes in hand.
std::string typeOf(ByteView header) {
  return {reinterpret_cast<const char*>(header.data()) + 4, 4};
}

}  // namespace

ByteView ByteReader::take(std::size_t count) {
  if (count > remaining()) throw LayoutError("a box ends early");
  const ByteView taken = bytes_.subspan(position_, count);
  position_ += count;
  return taken;
}

std::uint64_t ByteReader::field(std::size_t width) { return bigEndian(take(width)); }

std::vector<Box> boxesIn(ByteView bytes) {
  std::vector<Box> boxes;
  while (!bytes.empty()) {
    ByteReader header(bytes);
    std::uint64_t size = header.u32();
    header.take(4);
    std::size_t headerSize = kHeaderSize;
    // A size of 1 means a 64-bit size follows the type, giving a 16-byte header.
    if (size == 1) {
      size = header.u64();
      headerSize = kLargeHeaderSize;
    }
    // A size of 0 falls below the header size and is refused, so each pass consumes at least 8
    // bytes and the loop ends.
    if (size < headerSize || size > bytes.size()) throw LayoutError("a box runs past its parent");
    const ByteView whole = bytes.first(size);
    boxes.push_back({typeOf(whole), whole, whole.subspan(headerSize)});
    bytes = bytes.subspan(size);
  }
  return boxes;
}

Box onlyBox(const std::vector<Box>& boxes, std::string_view type) {
  for (const Box& box : boxes) {
    if (box.type == type) return box;
  }
  throw LayoutError("no " + std::string(type) + " box");
}

std::vector<FileBox> wholeBoxesOfFile(int fd, std::uint64_t fileSize) {
  std::vector<FileBox> boxes;
  std::uint64_t offset = 0;
  // Stops when fewer than 8 bytes remain; such trailing bytes leave endOf short of fileSize.
  while (fileSize - offset >= kHeaderSize) {
    const std::uint64_t left = fileSize - offset;
    const Bytes header = readAt(
        fd, offset, static_cast<std::size_t>(std::min<std::uint64_t>(left, kLargeHeaderSize)));
    ByteReader reader(header);
    FileBox box{.offset = offset, .size = reader.u32(), .headerSize = kHeaderSize};
    box.type = typeOf(header);
    reader.take(4);
    if (box.size == 1) {
      // A 64-bit size cut off by the file's end counts as a torn box: the walk stops rather than
      // throws.
      if (reader.remaining() < 8) break;
      box.size = reader.u64();
      box.headerSize = kLargeHeaderSize;
    }
    if (box.size < box.headerSize || box.size > left) break;
    offset += box.size;
    boxes.push_back(std::move(box));
  }
  return boxes;
}

std::vector<FileBox> boxesOfFile(int fd, std::uint64_t fileSize) {
  std::vector<FileBox> boxes = wholeBoxesOfFile(fd, fileSize);
  const std::uint64_t end = endOf(boxes);
  // A box the walk stopped at, or fewer than 8 trailing bytes, leaves the end short of fileSize.
  if (end < fileSize) throw LayoutError("the box at " + std::to_string(end) + " runs past the end");
  return boxes;
}

std::uint64_t endOf(const std::vector<FileBox>& boxes) {
  return boxes.empty() ? 0 : boxes.back().offset + boxes.back().size;
}

std::uint64_t sizeOfFile(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0)
    throw std::system_error(errno, std::generic_category(), "Cannot read file");
  return static_cast<std::uint64_t>(info.st_size);
}

Bytes readAt(int fd, std::uint64_t offset, std::size_t count) {
  Bytes bytes(count);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got =
        ::pread(fd, bytes.data() + done, count - done, static_cast<off_t>(offset + done));
    // An interrupted read is retried; a short read continues from where it stopped.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw std::system_error(errno, std::generic_category(), "Cannot read file");
    if (got == 0) throw LayoutError("the file ends early");
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

void writeAt(int fd, ByteView bytes, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) throw std::system_error(errno, std::generic_category(), "Cannot write file");
    done += static_cast<std::size_t>(wrote);
  }
}

void BoxWriter::open(std::string_view type) {
  opened_.push_back(out_.size());
  u32(0);  // the size, known at close()
  out_.insert(out_.end(), type.begin(), type.end());
}

void BoxWriter::openFull(std::string_view type, std::uint8_t version, std::uint32_t flags) {
  open(type);
  u8(version);
  u24(flags);
}

void BoxWriter::close() {
  // Closes the most recently opened box, so boxes nest like brackets. The size covers header and
  // body: open then u32 gives 12.
  const std::size_t start = opened_.back();
  opened_.pop_back();
  const std::size_t size = out_.size() - start;
  if (size > std::numeric_limits<std::uint32_t>::max()) throw LayoutError("a box beyond 4 GiB");
  for (std::size_t i = 0; i < 4; ++i)
    out_[start + i] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
}

Bytes BoxWriter::take() {
  if (!opened_.empty()) throw std::logic_error("a box is still open");
  return std::move(out_);
}

void BoxWriter::field(std::uint64_t value, std::size_t width) {
  // Emits the low `width` bytes of value, most significant first, and drops higher bytes:
  // u24(0x01020304) writes 02 03 04.
  for (std::size_t i = width; i-- > 0;) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace host::mp4
