#include "services/pkce.h"

#include <array>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include "base/errors.h"

namespace services::pkce {

namespace {

// Bytes at or above the largest multiple of the alphabet's size would favour its first
// characters; they are drawn again.
constexpr unsigned kUnbiasedLimit = 256 - 256 % kUrlSafeAlphabet.size();

}  // namespace

std::string randomUrlSafe(std::size_t length) {
  std::string text;
  text.reserve(length);
  std::array<unsigned char, 64> bytes;
  while (text.size() < length) {
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
      throw base::StateError("The system's secure random source failed.");
    }
    for (const unsigned char byte : bytes) {
      if (byte >= kUnbiasedLimit) continue;
      text.push_back(kUrlSafeAlphabet[byte % kUrlSafeAlphabet.size()]);
      if (text.size() == length) break;
    }
  }
  return text;
}

std::string challengeFor(std::string_view verifier) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest;
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(),
         digest.data());
  // Base64 of 32 bytes: 44 characters and a terminating zero.
  std::array<unsigned char, 4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1> encoded;
  const int written = EVP_EncodeBlock(encoded.data(), digest.data(), SHA256_DIGEST_LENGTH);
  std::string challenge(reinterpret_cast<const char*>(encoded.data()),
                        static_cast<std::size_t>(written));
  while (!challenge.empty() && challenge.back() == '=') challenge.pop_back();
  for (char& c : challenge) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return challenge;
}

}  // namespace services::pkce
