// The standard method codec: calls and reply envelopes over the message codec's values.
#include "engine/codec.h"

namespace engine {

namespace {

// The first byte of every reply envelope, success or error; decodeEnvelope throws CodecError for
// any other first byte.
constexpr std::uint8_t kSuccessEnvelope = 0;
constexpr std::uint8_t kErrorEnvelope = 1;

// Throws when the reader still has bytes, naming their count, so a message with 3 extra bytes
// after its values fails with "3 bytes left after the method call" instead of being accepted with
// its tail silently ignored.
void refuseTrailingBytes(const ByteReader& in, const char* what) {
  if (!in.atEnd()) {
    throw CodecError(std::to_string(in.remaining()) + " bytes left after the " + what);
  }
}

}  // namespace

StandardMethodCodec::StandardMethodCodec(const StandardCodecSerializer& serializer)
    : serializer_(serializer) {}

// A function-local static, so it is built once, on first use.
const StandardMethodCodec& StandardMethodCodec::instance() {
  static const StandardMethodCodec codec;
  return codec;
}

// A call carries no kind byte: the method name as a string value, then the arguments value, which
// decodeMethodCall reads back in that order.
std::vector<std::uint8_t> StandardMethodCodec::encodeMethodCall(const MethodCall& call) const {
  ByteWriter out;
  serializer_.writeValue(Value(call.method), out);
  serializer_.writeValue(call.arguments, out);
  return out.take();
}

MethodCall StandardMethodCodec::decodeMethodCall(std::span<const std::uint8_t> bytes) const {
  ByteReader in(bytes);
  Value method = serializer_.readValue(in);
  Value arguments = serializer_.readValue(in);
  refuseTrailingBytes(in, "method call");
  // The name is checked only after both values and the trailing-byte check, so a call whose first
  // value is, say, an int fails here as a CodecError.
  auto* name = method.getIf<std::string>();
  if (name == nullptr) throw CodecError("method call without a method name");
  return MethodCall{std::move(*name), std::move(arguments)};
}

std::vector<std::uint8_t> StandardMethodCodec::encodeSuccessEnvelope(const Value& result) const {
  ByteWriter out;
  out.putByte(kSuccessEnvelope);
  serializer_.writeValue(result, out);
  return out.take();
}

// An absent message is written as a null value, so the error envelope always holds three values
// after its kind byte.
std::vector<std::uint8_t> StandardMethodCodec::encodeErrorEnvelope(const MethodError& error) const {
  ByteWriter out;
  out.putByte(kErrorEnvelope);
  serializer_.writeValue(Value(error.code), out);
  serializer_.writeValue(error.message ? Value(*error.message) : Value(), out);
  serializer_.writeValue(error.details, out);
  return out.take();
}

std::variant<Value, MethodError> StandardMethodCodec::decodeEnvelope(
    std::span<const std::uint8_t> bytes) const {
  ByteReader in(bytes);
  const std::uint8_t kind = in.getByte();
  if (kind == kSuccessEnvelope) {
    Value result = serializer_.readValue(in);
    refuseTrailingBytes(in, "success envelope");
    return result;
  }
  if (kind != kErrorEnvelope) {
    throw CodecError("unknown envelope kind " + std::to_string(kind));
  }
  // All three values are read before any is checked; their types are checked only after the
  // optional stack trace and the trailing-byte check.
  Value code = serializer_.readValue(in);
  Value message = serializer_.readValue(in);
  Value details = serializer_.readValue(in);
  // The format lets a sender append a stack trace (a string or null); nothing here shows
  // it, so it is read and dropped.
  if (!in.atEnd()) {
    Value stackTrace = serializer_.readValue(in);
    if (!stackTrace.isNull() && !stackTrace.isString()) {
      throw CodecError("error envelope with a stack trace that is not a string");
    }
  }
  refuseTrailingBytes(in, "error envelope");
  // A code that is not a string, or a message that is neither null nor a string, makes the whole
  // envelope undecodable; for example, an int code throws here.
  if (!code.isString() || !(message.isNull() || message.isString())) {
    throw CodecError("error envelope without a string code and message");
  }
  // The message stays nullopt for null, so an error encoded without a message decodes the same
  // way.
  MethodError error{code.get<std::string>(), std::nullopt, std::move(details)};
  if (message.isString()) error.message = message.get<std::string>();
  return error;
}

}  // namespace engine
