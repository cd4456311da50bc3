#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/value.h"

// The standard message and method codecs, byte for byte as the framework defines them:
// type tags 0..14, size prefixes of 1, 3 or 5 bytes, little-endian, float64 and typed
// lists aligned to their element size from the start of the message.
namespace engine {

// A message that cannot be decoded (truncated, unknown tag, trailing bytes).
class CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ByteWriter {
 public:
  void putByte(std::uint8_t byte);
  void putBytes(std::span<const std::uint8_t> bytes);
  void putUint16(std::uint16_t v);
  void putUint32(std::uint32_t v);
  void putInt32(std::int32_t v);
  void putInt64(std::int64_t v);
  void putFloat32(float v);
  void putFloat64(double v);
  // Pads with zeros until the offset from the message start is a multiple of `alignment`.
  void align(std::size_t alignment);
  std::vector<std::uint8_t> take() { return std::move(bytes_); }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint8_t getByte();
  std::span<const std::uint8_t> getBytes(std::size_t count);
  std::uint16_t getUint16();
  std::uint32_t getUint32();
  std::int32_t getInt32();
  std::int64_t getInt64();
  float getFloat32();
  double getFloat64();
  void align(std::size_t alignment);
  bool atEnd() const { return offset_ == bytes_.size(); }
  std::size_t remaining() const { return bytes_.size() - offset_; }

  // Values nested deeper than this are refused, so that a hostile message cannot exhaust
  // the stack. enterNested throws CodecError past the limit; pair it with leaveNested.
  static constexpr int kMaxNesting = 512;
  void enterNested();
  void leaveNested() { --nesting_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
  int nesting_ = 0;
};

// Reads and writes single values. Extensions subclass it: writeValue handles their types
// (tags from 128) and calls the base for the rest; readValueOfType handles their tags.
class StandardCodecSerializer {
 public:
  virtual ~StandardCodecSerializer() = default;
  static const StandardCodecSerializer& instance();

  virtual void writeValue(const Value& value, ByteWriter& out) const;
  Value readValue(ByteReader& in) const;
  virtual Value readValueOfType(std::uint8_t tag, ByteReader& in) const;

  void writeSize(std::size_t size, ByteWriter& out) const;
  std::size_t readSize(ByteReader& in) const;
};

class StandardMessageCodec {
 public:
  explicit StandardMessageCodec(
      const StandardCodecSerializer& serializer = StandardCodecSerializer::instance());
  static const StandardMessageCodec& instance();

  std::vector<std::uint8_t> encodeMessage(const Value& value) const;
  // Throws CodecError; an empty message decodes as null.
  Value decodeMessage(std::span<const std::uint8_t> bytes) const;

 private:
  const StandardCodecSerializer& serializer_;
};

struct MethodCall {
  std::string method;
  Value arguments;
};

// An error envelope's contents.
struct MethodError {
  std::string code;
  std::optional<std::string> message;
  Value details;
};

class StandardMethodCodec {
 public:
  explicit StandardMethodCodec(
      const StandardCodecSerializer& serializer = StandardCodecSerializer::instance());
  static const StandardMethodCodec& instance();

  std::vector<std::uint8_t> encodeMethodCall(const MethodCall& call) const;
  MethodCall decodeMethodCall(std::span<const std::uint8_t> bytes) const;

  std::vector<std::uint8_t> encodeSuccessEnvelope(const Value& result) const;
  std::vector<std::uint8_t> encodeErrorEnvelope(const MethodError& error) const;
  // A success envelope's value, or the error it carries. Throws CodecError.
  std::variant<Value, MethodError> decodeEnvelope(std::span<const std::uint8_t> bytes) const;

 private:
  const StandardCodecSerializer& serializer_;
};

}  // namespace engine
