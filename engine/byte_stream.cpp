// Little-endian reading and writing, independent of the machine's byte order.
#include <bit>

#include "engine/codec.h"

namespace engine {

namespace {

// Appends the lowest byte first, whatever the host's byte order; for a uint16 of 0x1234 the loop
// pushes 0x34, then 0x12.
template <typename Unsigned>
void putLittleEndian(std::vector<std::uint8_t>& bytes, Unsigned v) {
  for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
    bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
}

template <typename Unsigned>
Unsigned fromLittleEndian(std::span<const std::uint8_t> bytes) {
  Unsigned v = 0;
  for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
    // Widening each byte to Unsigned before the shift keeps shifts of 32 to 56 bits defined in the
    // 64-bit case; the outer cast narrows the int that a 16-bit shift promotes to.
    v |= static_cast<Unsigned>(static_cast<Unsigned>(bytes[i]) << (8 * i));
  }
  return v;
}

}  // namespace

void ByteWriter::putByte(std::uint8_t byte) { bytes_.push_back(byte); }

void ByteWriter::putBytes(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void ByteWriter::putUint16(std::uint16_t v) { putLittleEndian(bytes_, v); }
void ByteWriter::putUint32(std::uint32_t v) { putLittleEndian(bytes_, v); }
// Signed and floating values go out as the unsigned integer of the same width with their exact
// bits, so negatives keep two's complement and floats their IEEE bits.
void ByteWriter::putInt32(std::int32_t v) { putLittleEndian(bytes_, std::bit_cast<std::uint32_t>(v)); }
void ByteWriter::putInt64(std::int64_t v) { putLittleEndian(bytes_, std::bit_cast<std::uint64_t>(v)); }
void ByteWriter::putFloat32(float v) { putLittleEndian(bytes_, std::bit_cast<std::uint32_t>(v)); }
void ByteWriter::putFloat64(double v) { putLittleEndian(bytes_, std::bit_cast<std::uint64_t>(v)); }

// Alignment counts from the writer's first byte, which is the message start; at size 9, an
// alignment of 8 pushes 7 zeros.
void ByteWriter::align(std::size_t alignment) {
  while (bytes_.size() % alignment != 0) bytes_.push_back(0);
}

std::uint8_t ByteReader::getByte() { return getBytes(1)[0]; }

// Every typed read passes through here, so a short message throws CodecError before any byte past
// the end is touched; the span returned views the buffer given at construction.
std::span<const std::uint8_t> ByteReader::getBytes(std::size_t count) {
  if (count > remaining()) {
    throw CodecError("message truncated: " + std::to_string(count) + " bytes wanted at offset " +
                     std::to_string(offset_) + ", " + std::to_string(remaining()) + " left");
  }
  auto bytes = bytes_.subspan(offset_, count);
  offset_ += count;
  return bytes;
}

std::uint16_t ByteReader::getUint16() { return fromLittleEndian<std::uint16_t>(getBytes(2)); }
std::uint32_t ByteReader::getUint32() { return fromLittleEndian<std::uint32_t>(getBytes(4)); }
std::int32_t ByteReader::getInt32() { return std::bit_cast<std::int32_t>(getUint32()); }
std::int64_t ByteReader::getInt64() {
  return std::bit_cast<std::int64_t>(fromLittleEndian<std::uint64_t>(getBytes(8)));
}
float ByteReader::getFloat32() { return std::bit_cast<float>(getUint32()); }
double ByteReader::getFloat64() {
  return std::bit_cast<double>(fromLittleEndian<std::uint64_t>(getBytes(8)));
}

void ByteReader::align(std::size_t alignment) {
  // At offset 9 with alignment 8 this is (8 - 1) % 8 = 7; at offset 16 the outer modulo turns 8
  // into 0. The padding bytes are skipped, not checked for zeros.
  const std::size_t padding = (alignment - offset_ % alignment) % alignment;
  getBytes(padding);
}

void ByteReader::enterNested() {
  // Depth counts from 1 for the outermost value, so the throw comes on entering level 513.
  if (++nesting_ > kMaxNesting) {
    throw CodecError("message nested deeper than " + std::to_string(kMaxNesting) + " levels");
  }
}

}  // namespace engine
