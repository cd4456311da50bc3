/*
 * Checks the PKCE helpers: a fixed verifier gives its known challenge, challenges of random
 * verifiers are 43 unpadded base64url characters, random strings have the asked length and only
 * alphabet characters, and draws spread evenly over the alphabet.
 */
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "services/pkce.h"

namespace services::pkce {
namespace {

TEST(Pkce, ChallengeIsTheKnownAnswerOfRfc7636) {
  EXPECT_EQ(challengeFor("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(Pkce, ChallengesOfRandomVerifiersAreUnpaddedBase64Url) {
  for (int i = 0; i < 200; ++i) {
    const std::string challenge = challengeFor(randomUrlSafe(kVerifierLength));
    // A SHA-256 digest is 32 bytes; 256 bits at 6 bits a character is 42.67, rounded up to 43 with
    // no '=' padding.
    ASSERT_EQ(challenge.size(), 43u) << challenge;
    ASSERT_EQ(challenge.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos)
        << challenge;
  }
}

TEST(Pkce, RandomStringsHaveTheirLengthAndOnlyUrlSafeCharacters) {
  for (const std::size_t length : {std::size_t{0}, std::size_t{1}, kStateLength, kVerifierLength,
                                   std::size_t{1000}}) {
    const std::string text = randomUrlSafe(length);
    EXPECT_EQ(text.size(), length);
    EXPECT_EQ(text.find_first_not_of(kUrlSafeAlphabet), std::string::npos) << text;
  }
  // Two draws being different shows the output is not fixed; equal 43-character draws are
  // vanishingly unlikely.
  EXPECT_NE(randomUrlSafe(kVerifierLength), randomUrlSafe(kVerifierLength));
}

// 256 is no multiple of 66: a plain modulo would draw the first 58 characters a third more
// often than the last 8. Every character must come within a few percent of its share.
TEST(Pkce, EveryCharacterIsEquallyLikely) {
  constexpr std::size_t kPerCharacter = 4000;
  const std::string text = randomUrlSafe(kPerCharacter * kUrlSafeAlphabet.size());
  std::map<char, std::size_t> counts;
  for (const char c : text) ++counts[c];
  // Every character of the alphabet must appear at least once, so none is unreachable.
  ASSERT_EQ(counts.size(), kUrlSafeAlphabet.size());
  for (const auto& [character, count] : counts) {
    // Bounds are 3400 and 4600. With the 66-character alphabet named above, 256 = 3*66 + 58, so a
    // plain modulo would give the last 8 characters about 3094 draws, below the lower bound.
    EXPECT_GT(count, kPerCharacter * 85 / 100) << character;
    EXPECT_LT(count, kPerCharacter * 115 / 100) << character;
  }
}

}  // namespace
}  // namespace services::pkce
