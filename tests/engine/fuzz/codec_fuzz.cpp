// libFuzzer target for the codec's decoders. Every input must either be refused with a
// CodecError or decode to a value whose encoding is canonical: decoding and encoding it
// again gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/codec.h"

namespace {

using engine::CodecError;
using engine::MethodCall;
using engine::MethodError;
using engine::StandardMessageCodec;
using engine::StandardMethodCodec;
using engine::Value;

void requireCanonical(const std::vector<std::uint8_t>& encoded,
                      const std::vector<std::uint8_t>& reencoded) {
  if (encoded != reencoded) std::abort();
}

void fuzzMessage(std::span<const std::uint8_t> input) {
  const auto& codec = StandardMessageCodec::instance();
  const auto encoded = codec.encodeMessage(codec.decodeMessage(input));
  requireCanonical(encoded, codec.encodeMessage(codec.decodeMessage(encoded)));
}

void fuzzMethodCall(std::span<const std::uint8_t> input) {
  const auto& codec = StandardMethodCodec::instance();
  const auto encoded = codec.encodeMethodCall(codec.decodeMethodCall(input));
  requireCanonical(encoded, codec.encodeMethodCall(codec.decodeMethodCall(encoded)));
}

std::vector<std::uint8_t> encodeEnvelope(const std::variant<Value, MethodError>& envelope) {
  const auto& codec = StandardMethodCodec::instance();
  if (const auto* error = std::get_if<MethodError>(&envelope)) {
    return codec.encodeErrorEnvelope(*error);
  }
  return codec.encodeSuccessEnvelope(std::get<Value>(envelope));
}

void fuzzEnvelope(std::span<const std::uint8_t> input) {
  const auto& codec = StandardMethodCodec::instance();
  const auto encoded = encodeEnvelope(codec.decodeEnvelope(input));
  requireCanonical(encoded, encodeEnvelope(codec.decodeEnvelope(encoded)));
}

template <typename Fuzz>
void refusedOrCanonical(Fuzz fuzz, std::span<const std::uint8_t> input) {
  try {
    fuzz(input);
  } catch (const CodecError&) {
    // A refused message is a correct outcome.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  refusedOrCanonical(fuzzMessage, input);
  refusedOrCanonical(fuzzMethodCall, input);
  refusedOrCanonical(fuzzEnvelope, input);
  return 0;
}
