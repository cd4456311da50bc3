#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/linux/sphinx_decoder.h"

// What the host and a recogniser process say over the recogniser's socket: the host sends
// one utterance at a time and the recogniser answers with its words, until the host
// closes its side. Both ends run on this machine, so numbers travel in its byte order.
namespace host::recogniser {

// Each throws std::system_error when the socket fails or the peer closed part way.
void sendUtterance(int socket, std::span<const std::int16_t> samples);
// Nothing when the host has closed its side.
std::optional<std::vector<std::int16_t>> receiveUtterance(int socket);

void sendWords(int socket, const std::vector<sphinx::Word>& words);
// Throws std::system_error also when the recogniser closed instead of answering.
std::vector<sphinx::Word> receiveWords(int socket);

}  // namespace host::recogniser
