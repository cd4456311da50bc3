// The standard message codec: one value per message, tagged, sizes prefixed.
#include "engine/codec.h"

#include <limits>

#include "engine/overloaded.h"

namespace engine {

namespace {

// Type tags; fixed by the format.
enum Tag : std::uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  // A number beyond int64 written as its hexadecimal text; never written here, read back
  // as that text, as the format's readers do.
  kLargeInt = 5,
  kFloat64 = 6,
  kString = 7,
  kUint8List = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
  kFloat32List = 14,
};

// Writes the tag, the count, zero padding up to the element size, then each element; an Int64List
// of 3 at offset 0 puts the tag at 0 and the count at 1, pads bytes 2 to 7 and starts the elements
// at 8.
template <typename Element, typename Put>
void writeTypedList(const StandardCodecSerializer& serializer, Tag tag,
                    const std::vector<Element>& elements, ByteWriter& out, Put put) {
  out.putByte(tag);
  serializer.writeSize(elements.size(), out);
  out.align(sizeof(Element));
  for (Element element : elements) (out.*put)(element);
}

template <typename Element, typename Get>
std::vector<Element> readTypedList(const StandardCodecSerializer& serializer, ByteReader& in,
                                   Get get) {
  const std::size_t count = serializer.readSize(in);
  in.align(sizeof(Element));
  // Checked after the padding is consumed, so only element bytes count. Dividing remaining instead
  // of multiplying count keeps the test from overflowing, and it comes before reserve, so a forged
  // count cannot force a huge allocation.
  if (count > in.remaining() / sizeof(Element)) {
    throw CodecError("typed list of " + std::to_string(count) + " elements exceeds the message");
  }
  std::vector<Element> elements;
  elements.reserve(count);
  for (std::size_t i = 0; i < count; ++i) elements.push_back((in.*get)());
  return elements;
}

// Copies the prefixed bytes as they are, with no check of their encoding; kLargeInt reuses it, so
// it yields the hexadecimal text as a string value.
std::string readText(const StandardCodecSerializer& serializer, ByteReader& in) {
  const std::size_t size = serializer.readSize(in);
  const auto bytes = in.getBytes(size);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

const StandardCodecSerializer& StandardCodecSerializer::instance() {
  static const StandardCodecSerializer serializer;
  return serializer;
}

void StandardCodecSerializer::writeValue(const Value& value, ByteWriter& out) const {
  std::visit(
      Overloaded{
          [&](std::monostate) { out.putByte(kNull); },
          [&](bool v) { out.putByte(v ? kTrue : kFalse); },
          [&](std::int32_t v) {
            out.putByte(kInt32);
            out.putInt32(v);
          },
          [&](std::int64_t v) {
            out.putByte(kInt64);
            out.putInt64(v);
          },
          [&](double v) {
            out.putByte(kFloat64);
            // The padding comes after the tag, so the double's 8 bytes start on a multiple of 8
            // from the message start; the reader's kFloat64 case mirrors this.
            out.align(8);
            out.putFloat64(v);
          },
          [&](const std::string& v) {
            out.putByte(kString);
            writeSize(v.size(), out);
            // The size is a byte count, not a character count, and no terminator follows.
            out.putBytes(std::span(reinterpret_cast<const std::uint8_t*>(v.data()), v.size()));
          },
          [&](const ByteBuffer& v) {
            out.putByte(kUint8List);
            writeSize(v.size(), out);
            out.putBytes(v);
          },
          [&](const Int32List& v) { writeTypedList(*this, kInt32List, v, out, &ByteWriter::putInt32); },
          [&](const Int64List& v) { writeTypedList(*this, kInt64List, v, out, &ByteWriter::putInt64); },
          [&](const Float32List& v) {
            writeTypedList(*this, kFloat32List, v, out, &ByteWriter::putFloat32);
          },
          [&](const Float64List& v) {
            writeTypedList(*this, kFloat64List, v, out, &ByteWriter::putFloat64);
          },
          [&](const ValueList& v) {
            out.putByte(kList);
            writeSize(v.size(), out);
            // Elements go back through the virtual writeValue, so a subclass's own types nested in
            // lists and maps still get their extension tags.
            for (const Value& element : v) writeValue(element, out);
          },
          [&](const ValueMap& v) {
            out.putByte(kMap);
            writeSize(v.size(), out);
            for (const auto& [key, element] : v) {
              writeValue(key, out);
              writeValue(element, out);
            }
          },
      },
      value.storage());
}

Value StandardCodecSerializer::readValue(ByteReader& in) const {
  in.enterNested();
  // The depth counter wraps the whole read, including the recursion into lists and maps, so each
  // nesting level adds one; the virtual readValueOfType lets a subclass see its own tags.
  Value value = readValueOfType(in.getByte(), in);
  in.leaveNested();
  return value;
}

Value StandardCodecSerializer::readValueOfType(std::uint8_t tag, ByteReader& in) const {
  switch (tag) {
    case kNull: return Value();
    case kTrue: return Value(true);
    case kFalse: return Value(false);
    case kInt32: return Value(in.getInt32());
    case kInt64: return Value(in.getInt64());
    case kFloat64:
      in.align(8);
      return Value(in.getFloat64());
    // Falls through on purpose: a large integer reads back as its text, so the resulting value
    // cannot be told apart from a string.
    case kLargeInt:
    case kString: return Value(readText(*this, in));
    case kUint8List: {
      const auto bytes = in.getBytes(readSize(in));
      return Value(ByteBuffer(bytes.begin(), bytes.end()));
    }
    case kInt32List: return Value(readTypedList<std::int32_t>(*this, in, &ByteReader::getInt32));
    case kInt64List: return Value(readTypedList<std::int64_t>(*this, in, &ByteReader::getInt64));
    case kFloat32List: return Value(readTypedList<float>(*this, in, &ByteReader::getFloat32));
    case kFloat64List: return Value(readTypedList<double>(*this, in, &ByteReader::getFloat64));
    case kList: {
      const std::size_t count = readSize(in);
      // Every element takes at least one byte.
      if (count > in.remaining()) {
        throw CodecError("list of " + std::to_string(count) + " elements exceeds the message");
      }
      ValueList list;
      list.reserve(count);
      for (std::size_t i = 0; i < count; ++i) list.push_back(readValue(in));
      return Value(std::move(list));
    }
    case kMap: {
      const std::size_t count = readSize(in);
      // Every entry takes at least two bytes.
      if (count > in.remaining() / 2) {
        throw CodecError("map of " + std::to_string(count) + " entries exceeds the message");
      }
      ValueMap map;
      for (std::size_t i = 0; i < count; ++i) {
        Value key = readValue(in);
        // The key is read into a variable first, so its bytes are consumed before the value's,
        // whatever the order in which arguments are evaluated.
        map.set(std::move(key), readValue(in));
      }
      return Value(std::move(map));
    }
    // Any tag not listed, extension tags included, throws here unless a subclass override handles
    // it first.
    default: throw CodecError("unknown type tag " + std::to_string(tag));
  }
}

void StandardCodecSerializer::writeSize(std::size_t size, ByteWriter& out) const {
  // Sizes 0 to 253 take one byte; 254 marks a uint16 after it and 255 a uint32. So 300 is written
  // as 254, 0x2C, 0x01, and 70000 as 255 followed by four bytes.
  if (size < 254) {
    out.putByte(static_cast<std::uint8_t>(size));
  } else if (size <= std::numeric_limits<std::uint16_t>::max()) {
    out.putByte(254);
    out.putUint16(static_cast<std::uint16_t>(size));
  } else if (size <= std::numeric_limits<std::uint32_t>::max()) {
    out.putByte(255);
    out.putUint32(static_cast<std::uint32_t>(size));
  } else {
    throw CodecError("value of " + std::to_string(size) + " elements is too large to encode");
  }
}

std::size_t StandardCodecSerializer::readSize(ByteReader& in) const {
  const std::uint8_t first = in.getByte();
  if (first < 254) return first;
  if (first == 254) return in.getUint16();
  // A wider form than needed, such as 254 followed by a uint16 of 5, is accepted without
  // complaint.
  return in.getUint32();
}

StandardMessageCodec::StandardMessageCodec(const StandardCodecSerializer& serializer)
    : serializer_(serializer) {}

const StandardMessageCodec& StandardMessageCodec::instance() {
  static const StandardMessageCodec codec;
  return codec;
}

std::vector<std::uint8_t> StandardMessageCodec::encodeMessage(const Value& value) const {
  ByteWriter out;
  serializer_.writeValue(value, out);
  return out.take();
}

Value StandardMessageCodec::decodeMessage(std::span<const std::uint8_t> bytes) const {
  // An empty message decodes as null before any byte is read, which matches the messenger's empty
  // reply for an unhandled channel.
  if (bytes.empty()) return Value();
  ByteReader in(bytes);
  Value value = serializer_.readValue(in);
  // A message holds exactly one value; leftover bytes mean it is malformed or mis-framed, so they
  // throw instead of being ignored.
  if (!in.atEnd()) {
    throw CodecError(std::to_string(in.remaining()) + " bytes left after the message's value");
  }
  return value;
}

}  // namespace engine
