/*
 * Tests the token file store. Saving writes compact JSON, keeps the file owner-only and narrows
 * its folder. Loading reads members in a fixed order and stops at the first bad one. A missing
 * file loads nothing and removes without error, and the default path lies in the config folder
 * below a temporary home.
 */
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/files.h"
#include "services/google_test_support.h"
#include "services/token_store.h"
#include "support/temporary_home.h"

namespace services {
namespace {

using namespace std::chrono_literals;
using testing_support::permissionBits;

// Builds an expiry from epoch milliseconds; zero and negative values are accepted, as the cases
// below use 0 and -5.
TokenExpiry at(std::int64_t milliseconds) {
  return TokenExpiry(std::chrono::milliseconds(milliseconds));
}

class TokenStoreTest : public testing_support::GoogleTestBase {};

TEST_F(TokenStoreTest, SavesCompactOwnerOnlyAndReplacesWhole) {
  // A settings folder that an earlier version left open to others is narrowed.
  std::filesystem::create_directories(tokenFile().parent_path());
  // 0755 lets group and others read and enter the folder; the save must bring it to 0700.
  std::filesystem::permissions(tokenFile().parent_path(), std::filesystem::perms(0755));
  const TokenStore store(tokenFile());
  // The embedded quote must come out escaped as \" in the JSON, and a missing refresh is written
  // as null rather than left out.
  store.save({.access = "ya29.a\"b", .refresh = std::nullopt, .expiry = at(1797098400123)});
  EXPECT_EQ(tokenFileText(), R"({"access":"ya29.a\"b","refresh":null,"expiry":1797098400123})");
  EXPECT_EQ(permissionBits(tokenFile()), 0600u);
  EXPECT_EQ(permissionBits(tokenFile().parent_path()), 0700u);

  // A file someone made readable is still private after the next save.
  std::filesystem::permissions(tokenFile(), std::filesystem::perms(0644));
  // The second save replaces the whole content: the earlier access value is gone, not merged.
  store.save({.access = std::nullopt, .refresh = "1//r", .expiry = at(-5)});
  EXPECT_EQ(tokenFileText(), R"({"access":null,"refresh":"1//r","expiry":-5})");
  EXPECT_EQ(permissionBits(tokenFile()), 0600u);
  // Exactly one entry in the folder, so no temporary file is left beside the token file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tokenFile().parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}

// Members are taken as access, refresh, expiry; the first bad one ends the loading and
// leaves itself and every later member as they were.
TEST_F(TokenStoreTest, LoadingStopsAtTheFirstBadMember) {
  const GoogleTokens before{.access = "old-a", .refresh = "old-r", .expiry = at(42)};
  struct Case {
    const char* file;
    GoogleTokens expected;
  };
  // An absent member reads as null or 0, while a present one of the wrong type stops loading. For
  // example, refresh 5 keeps old-r and 42 although access "a" was already taken. A fractional,
  // quoted or oversized expiry keeps 42. An array, a cut-off object or bytes that are not JSON
  // leave everything as before.
  const Case cases[] = {
      {R"({"access":"a","refresh":"r","expiry":1000})", {"a", "r", at(1000)}},
      {R"({"expiry":7,"refresh":"r","access":"a"})", {"a", "r", at(7)}},
      {R"({"access":null,"refresh":"r"})", {std::nullopt, "r", at(0)}},
      {R"({})", {std::nullopt, std::nullopt, at(0)}},
      {R"({"access":"a","refresh":5,"expiry":1000})", {"a", "old-r", at(42)}},
      {R"({"access":1,"refresh":"r","expiry":1000})", before},
      {R"({"access":"a","refresh":"r","expiry":1.5})", {"a", "r", at(42)}},
      {R"({"access":"a","refresh":"r","expiry":"1000"})", {"a", "r", at(42)}},
      {R"({"access":"a","refresh":"r","expiry":9000000000000000000})", {"a", "r", at(42)}},
      {R"(["a","r",1000])", before},
      {R"({"access":"a",)", before},
      {"\xff\xfe", before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    writeTokenFile(c.file);
    GoogleTokens tokens = before;
    // `tokens` starts from `before` in each round, so any member the load skips shows its old
    // value.
    TokenStore(tokenFile()).loadInto(tokens);
    EXPECT_EQ(tokens, c.expected);
  }
}

TEST_F(TokenStoreTest, MissingFileLoadsNothingAndRemovesQuietly) {
  const TokenStore store(tokenFile());
  GoogleTokens tokens{.access = "a", .refresh = "r", .expiry = at(1)};
  store.loadInto(tokens);
  EXPECT_EQ(tokens, (GoogleTokens{"a", "r", at(1)}));
  EXPECT_NO_THROW(store.remove());

  // After the save the file exists, so this remove really deletes something.
  store.save(tokens);
  store.remove();
  EXPECT_FALSE(std::filesystem::exists(tokenFile()));
}

// TemporaryHome points HOME at a fresh folder and unsets XDG_CONFIG_HOME, so the default path must
// resolve below that home.
TEST(TokenStoreDefaults, LivesInTheConfigFolder) {
  const testing_support::TemporaryHome home;
  EXPECT_EQ(TokenStore().path(), std::filesystem::path(home.configFolder()) / "drive_token.json");
}

}  // namespace
}  // namespace services
