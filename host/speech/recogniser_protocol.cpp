/*
 * Frames the messages between the host and a recogniser process. An utterance is a 32-bit sample
 * count followed by the raw 16-bit samples; an answer is a 32-bit word count followed, for each
 * word, by its start frame, end frame, text length and text bytes. The send and receive functions
 * are mirror pairs, so a change to the order or width of a field must be made on both sides at
 * once. Each count read is checked against its bound before anything is sized from it.
 */
#include "host/speech/recogniser_protocol.h"

#include <cerrno>
#include <cstddef>
#include <string>
#include <system_error>

#include "host/linux/child_process.h"

namespace host::recogniser {
namespace {

// Bounds on what a message may announce, so a broken peer cannot make us allocate
// without end: far above a real utterance, word list or word.
constexpr std::uint32_t kMaxSamples = 60 * 60 * sphinx::kSampleRate;
constexpr std::uint32_t kMaxWords = 1'000'000;
constexpr std::uint32_t kMaxWordBytes = 4096;

// EBADMSG marks a message that breaks a bound or ends part way through its body.
[[noreturn]] void failBadMessage() {
  throw std::system_error(EBADMSG, std::generic_category(), "recogniser message");
}

template <typename T>
void appendValue(std::vector<std::byte>& out, T value) {
  // Copies the value's bytes in this machine's order, which the header allows because both ends
  // run on the same machine.
  const auto* bytes = reinterpret_cast<const std::byte*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof value);
}

template <typename T>
T receiveValue(int socket) {
  T value{};
  // A false return is taken to mean the peer closed before the whole value arrived.
  if (!receiveAll(socket, std::as_writable_bytes(std::span(&value, 1)))) {
    throw std::system_error(ECONNRESET, std::generic_category(), "recogniser closed");
  }
  return value;
}

std::uint32_t receiveCount(int socket, std::uint32_t most) {
  const auto count = receiveValue<std::uint32_t>(socket);
  // Rejected before the caller resizes anything with it, so a broken count cannot force a large
  // allocation.
  if (count > most) failBadMessage();
  return count;
}

}  // namespace

void sendUtterance(int socket, std::span<const std::int16_t> samples) {
  // Checked on the sending side too, so the host never sends a count the recogniser would reject,
  // and the cast below cannot truncate.
  if (samples.size() > kMaxSamples) failBadMessage();
  const auto count = static_cast<std::uint32_t>(samples.size());
  sendAll(socket, std::as_bytes(std::span(&count, 1)));
  sendAll(socket, std::as_bytes(samples));
}

std::optional<std::vector<std::int16_t>> receiveUtterance(int socket) {
  std::uint32_t count = 0;
  // A close before the count is the normal end of the recogniser's input loop, so it returns
  // nothing instead of throwing.
  if (!receiveAll(socket, std::as_writable_bytes(std::span(&count, 1)))) return std::nullopt;
  if (count > kMaxSamples) failBadMessage();
  std::vector<std::int16_t> samples(count);
  // Once the count has arrived, a short body is a broken message rather than an end.
  if (!receiveAll(socket, std::as_writable_bytes(std::span(samples)))) failBadMessage();
  return samples;
}

void sendWords(int socket, const std::vector<sphinx::Word>& words) {
  // The answer is built whole and sent in one sendAll call. For example, one word "hi" takes 4
  // bytes of count plus 4+4+4+2 bytes for the word, 18 in all.
  std::vector<std::byte> message;
  appendValue(message, static_cast<std::uint32_t>(words.size()));
  for (const sphinx::Word& word : words) {
    // Brace initialisation makes a frame field wider than 32 bits fail to compile rather than be
    // truncated.
    appendValue(message, std::int32_t{word.startFrame});
    appendValue(message, std::int32_t{word.endFrame});
    appendValue(message, static_cast<std::uint32_t>(word.text.size()));
    const auto text = std::as_bytes(std::span(word.text));
    message.insert(message.end(), text.begin(), text.end());
  }
  sendAll(socket, message);
}

std::vector<sphinx::Word> receiveWords(int socket) {
  // Sized from the bounded count, then filled field by field in the order sendWords wrote them.
  std::vector<sphinx::Word> words(receiveCount(socket, kMaxWords));
  for (sphinx::Word& word : words) {
    word.startFrame = receiveValue<std::int32_t>(socket);
    word.endFrame = receiveValue<std::int32_t>(socket);
    // The text length is bounded by kMaxWordBytes before the string is resized.
    word.text.resize(receiveCount(socket, kMaxWordBytes));
    if (!receiveAll(socket, std::as_writable_bytes(std::span(word.text)))) failBadMessage();
  }
  return words;
}

}  // namespace host::recogniser
