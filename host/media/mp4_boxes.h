#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Reading and writing the boxes an MP4 file is made of: a 32-bit big-endian size (1: a
// 64-bit size follows), a four-letter type, then the body.
namespace host::mp4 {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// A file or a box that is not laid out as the reader expects; the text says what.
class LayoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The version and flags that open the body of a "full" box.
struct FullBoxHeader {
  std::uint8_t version = 0;
  std::uint32_t flags = 0;
};

// Big-endian fields read in turn from a byte range; reading past its end is a LayoutError.
class ByteReader {
 public:
  explicit ByteReader(ByteView bytes) : bytes_(bytes) {}

  std::uint8_t u8() { return static_cast<std::uint8_t>(field(1)); }
  std::uint32_t u24() { return static_cast<std::uint32_t>(field(3)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(field(4)); }
  std::uint64_t u64() { return field(8); }
  FullBoxHeader fullBoxHeader() { return {u8(), u24()}; }
  // A 32-bit field for version 0 of a box, a 64-bit one for version 1.
  std::uint64_t sized(std::uint8_t version) { return field(version == 1 ? 8 : 4); }
  ByteView take(std::size_t count);
  std::size_t remaining() const { return bytes_.size() - position_; }

 private:
  std::uint64_t field(std::size_t width);

  ByteView bytes_;
  std::size_t position_ = 0;
};

// One box inside a byte range: `whole` is its header and body, `body` what follows the
// header.
struct Box {
  std::string type;
  ByteView whole;
  ByteView body;
};

// The boxes laid end to end in `bytes`, which they must fill exactly.
std::vector<Box> boxesIn(ByteView bytes);

// The first box of `type` in `boxes`, by value: its views point into the bytes `boxes` were
// read from, so it stays valid when `boxes` is a temporary. A LayoutError naming `type`
// when there is none.
Box onlyBox(const std::vector<Box>& boxes, std::string_view type);

// A box at the top level of a file: where it starts, its whole size and its header's.
struct FileBox {
  std::string type;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint32_t headerSize = 0;
};

// The top-level boxes of the open file `fd` of `fileSize` bytes, from their headers alone,
// up to the first that runs past the end of the file or has no size of its own (a file cut
// off by a crash ends in such a torn box).
std::vector<FileBox> wholeBoxesOfFile(int fd, std::uint64_t fileSize);

// The same, where a torn box is a LayoutError.
std::vector<FileBox> boxesOfFile(int fd, std::uint64_t fileSize);

// Where `boxes`, laid end to end from the start of a file, stop.
std::uint64_t endOf(const std::vector<FileBox>& boxes);

// The size of the open file `fd`; std::system_error when it cannot be read.
std::uint64_t sizeOfFile(int fd);

// `count` bytes of the open file `fd` from `offset`; fewer is a LayoutError.
Bytes readAt(int fd, std::uint64_t offset, std::size_t count);

// Writes all of `bytes` into the open file `fd` from `offset`; std::system_error on failure.
void writeAt(int fd, ByteView bytes, std::uint64_t offset);

// Boxes written into one growing buffer; a box opened must be closed before the buffer is
// taken.
class BoxWriter {
 public:
  void open(std::string_view type);
  void openFull(std::string_view type, std::uint8_t version, std::uint32_t flags);
  void close();

  void u8(std::uint8_t value) { field(value, 1); }
  void u24(std::uint32_t value) { field(value, 3); }
  void u32(std::uint32_t value) { field(value, 4); }
  void u64(std::uint64_t value) { field(value, 8); }
  void sized(std::uint8_t version, std::uint64_t value) { field(value, version == 1 ? 8 : 4); }
  void bytes(ByteView bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

  Bytes take();

 private:
  void field(std::uint64_t value, std::size_t width);

  Bytes out_;
  std::vector<std::size_t> opened_;  // where each box still open starts
};

}  // namespace host::mp4
