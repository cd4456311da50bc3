#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "base/clock.h"
#include "base/desktop_open.h"
#include "services/drive_config.h"
#include "services/google_endpoints.h"
#include "services/google_http.h"
#include "services/token_store.h"

// Google sign-in for Drive: the browser flow with PKCE and a loopback redirect, the stored
// tokens, and a valid access token on demand.
namespace services {

struct TokenPostReply {
  int status = 0;
  std::string body;
};
// POSTs `fields` as a form to `url`, in their order, and gives the reply's status and body.
// Throws GoogleClientException when no reply arrives.
using TokenPost = std::function<QCoro::Task<TokenPostReply>(std::string url, HttpHeaders fields)>;

// Shows `url` to the user in a browser, without waiting; a failure goes unnoticed.
using OpenBrowser = std::function<void(const std::string& url)>;

// The program's token post, over sendGoogleRequest.
QCoro::Task<TokenPostReply> postTokenForm(std::string url, HttpHeaders fields);

// What a GoogleAuth talks to. Every member has the program's value by default.
struct GoogleAuthOptions {
  std::filesystem::path tokenFile = TokenStore().path();
  GoogleEndpoints endpoints = googleEndpoints();
  TokenPost tokenPost = postTokenForm;
  OpenBrowser openBrowser = base::openWithDefaultApplication;
  // How long a sign-in waits for the browser's redirect.
  std::chrono::milliseconds redirectWait = std::chrono::minutes(5);
  // Must outlive the GoogleAuth.
  const base::Clock* clock = &base::systemClock();
};

// One user's Google tokens. Each GoogleAuth keeps its own copy; they share only the token
// file, which the last save or sign-out decides. Tokens, codes, the verifier and the
// client secret are never logged or shown.
//
// Owned by std::shared_ptr: its asynchronous operations keep it alive until they end.
// Main thread only.
//
// Failures, as the user sees them:
//   "Bad state: Google sign-in did not complete."   the redirect had no code or another state
//   "TimeoutException after 0:05:00.000000: No stream event"   no redirect in time
//   "Bad state: Token exchange failed (<status>): <body>"      the code was refused
//   "Bad state: Token refresh failed (<status>): <body>"       a refresh met a busy or
//       failing service (429, 5xx); the tokens are kept, so a later try can succeed
//   "Bad state: Google sign-in needs a registered client id (BREVANTA_GOOGLE_CLIENT_ID)."
//       no client is configured; nothing is opened
//   base::TypeError for a token reply of the wrong shape (nothing saved),
//   GoogleClientException for a failed exchange, base::FileError for the token file.
class GoogleAuth : public std::enable_shared_from_this<GoogleAuth> {
 public:
  static std::shared_ptr<GoogleAuth> create(DriveConfig config,
                                            GoogleAuthOptions options = GoogleAuthOptions());

  // The browser sign-in: opens the consent page, waits for the redirect to a loopback
  // server, exchanges the code and saves the tokens. Gives the access token.
  QCoro::Task<std::string> signIn();
  // A valid access token: the stored one while it has more than two minutes left, else a
  // refreshed one, else a new sign-in. A refresh refused for good (any status but 200, 429
  // and 5xx) signs out and signs in again.
  QCoro::Task<std::string> accessToken();
  // Forgets both tokens, sets the expiry to the epoch and deletes the token file. Nothing
  // is sent to Google. Throws base::FileError when the file cannot be deleted.
  void signOut();

  // True when a refresh token is known; reads the token file first when none is in memory.
  bool isSignedIn();

  const DriveConfig& config() const { return config_; }
  // Whether there is a client id to present: without one, signing in and refreshing fail.
  bool hasClient() const { return !config_.clientId().empty(); }

 private:
  GoogleAuth(DriveConfig config, GoogleAuthOptions options);

  void loadTokens();
  void saveTokens() const;
  TokenExpiry expiryAfter(std::chrono::seconds lifetime) const;
  std::string tokenUrl() const;
  std::string authorizationUrl(const std::string& redirectUri, const std::string& challenge,
                               const std::string& state) const;
  QCoro::Task<std::string> refresh(std::string refreshToken);

  DriveConfig config_;
  GoogleAuthOptions options_;
  TokenStore store_;
  GoogleTokens tokens_;
};

}  // namespace services
