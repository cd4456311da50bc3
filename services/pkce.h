#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Proof Key for Code Exchange (RFC 7636) and the random strings of the sign-in.
namespace services::pkce {

// The characters of verifiers and states: the URL-safe unreserved set.
inline constexpr std::string_view kUrlSafeAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

inline constexpr std::size_t kVerifierLength = 64;
inline constexpr std::size_t kStateLength = 16;

// `length` characters, each drawn uniformly and independently from kUrlSafeAlphabet by
// the system's cryptographically secure generator. Throws base::StateError when the
// generator fails.
std::string randomUrlSafe(std::size_t length);

// The S256 challenge of `verifier`: SHA-256 of its bytes, base64url without "=" padding
// (43 characters).
std::string challengeFor(std::string_view verifier);

}  // namespace services::pkce
