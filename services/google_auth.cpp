/*
 * Implements the browser sign-in with PKCE and the token refresh on top of a replaceable token
 * POST. signIn builds the consent URL, waits on a one-shot loopback server for a code carrying the
 * matching state, then exchanges the code and verifier. refresh trades the refresh token instead.
 * Both decode the reply with decodeTokenReply and save through the TokenStore. accessToken chooses
 * among the cached token, a refresh and a full sign-in. Each coroutine holds a shared_ptr to its
 * object so it lives across its suspensions.
 */
#include "services/google_auth.h"

#include <algorithm>
#include <optional>

#include "base/errors.h"
#include "base/json.h"
#include "base/numbers.h"
#include "services/loopback_redirect_server.h"
#include "services/pkce.h"

namespace services {

namespace {

constexpr const char* kDriveFileScope = "https://www.googleapis.com/auth/drive.file";
// Used when a reply has no expires_in member, or has it as null.
constexpr std::chrono::seconds kDefaultTokenLifetime{3600};
// A token this close to its expiry is refreshed rather than handed out.
constexpr std::chrono::seconds kExpiryMargin{120};
// Keeps a server's absurd lifetime from overflowing the expiry (about 300 years).
constexpr std::int64_t kMaxLifetimeSeconds = 10'000'000'000;

// A token reply, decoded as the original runtime cast its members.
struct TokenReply {
  std::string access;
  std::optional<std::string> refresh;
  std::chrono::seconds lifetime = kDefaultTokenLifetime;
};

// Treats an absent member and a JSON null alike, giving nullptr for both, so optional members may
// be null.
const base::Json* member(const base::Json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

// The message names the JSON type found, or Null for a missing member, together with the type
// expected.
[[noreturn]] void failCast(const base::Json* value, const char* expected) {
  throw base::TypeError::cast(value ? base::jsonTypeName(*value) : "Null", expected);
}

TokenReply decodeTokenReply(const std::string& body) {
  const base::Json json = base::parseJson(body);
  if (!json.is_object()) failCast(&json, "Map<String, dynamic>");
  TokenReply reply;
  const base::Json* access = member(json, "access_token");
  if (!access || !access->is_string()) failCast(access, "String");
  reply.access = access->get<std::string>();
  // refresh_token is optional: absent or null leaves it empty, and any non-string throws.
  if (const base::Json* refresh = member(json, "refresh_token")) {
    if (!refresh->is_string()) failCast(refresh, "String?");
    reply.refresh = refresh->get<std::string>();
  }
  if (const base::Json* expiresIn = member(json, "expires_in")) {
    if (!expiresIn->is_number()) failCast(expiresIn, "num?");
    // Example: 3599.9 truncates to 3599 seconds. An integer 1e12 is clamped to 10'000'000'000. A
    // negative value stays negative, giving an expiry already past.
    const std::int64_t seconds = expiresIn->is_number_float()
                                     ? base::truncateToInt(expiresIn->get<double>())
                                     : expiresIn->get<std::int64_t>();
    reply.lifetime =
        std::chrono::seconds(std::clamp(seconds, -kMaxLifetimeSeconds, kMaxLifetimeSeconds));
  }
  return reply;
}

// Busy or failing on Google's side: a later try can succeed, so the tokens are kept. Any
// other refusal (a revoked grant, a client no longer accepted, a malformed request) will
// refuse every later try too; only a new sign-in helps.
bool isTransient(int status) { return status == 429 || (status >= 500 && status <= 599); }

}  // namespace

// Sends the fields in their given order with the default inactivity time-out. Any status, errors
// included, is handed back for the caller to judge.
QCoro::Task<TokenPostReply> postTokenForm(std::string url, HttpHeaders fields) {
  GoogleHttpRequest request{
      .method = "POST",
      .url = std::move(url),
      .headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}},
      .body = formEncode(fields),
  };
  const GoogleHttpResponse response = co_await sendGoogleRequest(std::move(request));
  co_return TokenPostReply{.status = response.status, .body = response.body};
}

std::shared_ptr<GoogleAuth> GoogleAuth::create(DriveConfig config, GoogleAuthOptions options) {
  return std::shared_ptr<GoogleAuth>(new GoogleAuth(std::move(config), std::move(options)));
}

GoogleAuth::GoogleAuth(DriveConfig config, GoogleAuthOptions options)
    : config_(std::move(config)), options_(std::move(options)), store_(options_.tokenFile) {}

QCoro::Task<std::string> GoogleAuth::signIn() {
  // This copy keeps the object alive across the co_awaits below even if the caller drops its
  // pointer.
  const auto self = shared_from_this();
  if (config_.clientId().empty()) {
    throw base::StateError(
        "Google sign-in needs a registered client id (BREVANTA_GOOGLE_CLIENT_ID).");
  }
  // The verifier stays local and only its challenge goes to the browser. The state ties the
  // redirect to this attempt.
  const std::string verifier = pkce::randomUrlSafe(pkce::kVerifierLength);
  const std::string state = pkce::randomUrlSafe(pkce::kStateLength);
  std::unique_ptr<LoopbackRedirectServer> server = LoopbackRedirectServer::listen();
  const std::string redirectUri = server->redirectUri();
  options_.openBrowser(authorizationUrl(redirectUri, pkce::challengeFor(verifier), state));
  const std::optional<std::string> code =
      co_await server->answerFirstRequest(state, options_.redirectWait);
  // The listener is closed right after the first request is answered, before the exchange, so the
  // port is freed whatever follows.
  server.reset();
  if (!code) throw base::StateError("Google sign-in did not complete.");

  HttpHeaders fields{
      {"client_id", config_.clientId()},
      {"client_secret", config_.clientSecret()},
      {"code", *code},
      {"code_verifier", verifier},
      {"grant_type", "authorization_code"},
      {"redirect_uri", redirectUri},
  };
  std::string url = tokenUrl();
  const TokenPostReply reply = co_await options_.tokenPost(std::move(url), std::move(fields));
  if (reply.status != 200) {
    throw base::StateError("Token exchange failed (" + std::to_string(reply.status) +
                           "): " + reply.body);
  }
  TokenReply decoded = decodeTokenReply(reply.body);
  tokens_.access = decoded.access;
  // A reply without a refresh token keeps the one already held.
  if (decoded.refresh) tokens_.refresh = std::move(decoded.refresh);
  tokens_.expiry = expiryAfter(decoded.lifetime);
  saveTokens();
  co_return decoded.access;
}

QCoro::Task<std::string> GoogleAuth::accessToken() {
  const auto self = shared_from_this();
  // Loading first lets a new GoogleAuth use tokens saved by an earlier run.
  loadTokens();
  const TokenExpiry now = std::chrono::time_point_cast<std::chrono::milliseconds>(
      options_.clock->now());
  // Example: with an expiry of 12:00:00, a call at 11:57:59 returns the cached token, while one at
  // 11:58:00 goes on to refresh.
  if (tokens_.access && now < tokens_.expiry - kExpiryMargin) co_return *tokens_.access;
  // Without a refresh token, only a full browser sign-in can produce a token.
  if (tokens_.refresh) co_return co_await refresh(*tokens_.refresh);
  co_return co_await signIn();
}

QCoro::Task<std::string> GoogleAuth::refresh(std::string refreshToken) {
  const auto self = shared_from_this();
  HttpHeaders fields{
      {"client_id", config_.clientId()},
      {"client_secret", config_.clientSecret()},
      {"refresh_token", std::move(refreshToken)},
      {"grant_type", "refresh_token"},
  };
  std::string url = tokenUrl();
  const TokenPostReply reply = co_await options_.tokenPost(std::move(url), std::move(fields));
  if (reply.status == 200) {
    // The refresh token stays as it is, even when the reply carries a new one.
    const TokenReply decoded = decodeTokenReply(reply.body);
    tokens_.access = decoded.access;
    tokens_.expiry = expiryAfter(decoded.lifetime);
    saveTokens();
    co_return decoded.access;
  }
  // A refusal for good clears the tokens and deletes the file before starting a new sign-in, so
  // the same grant is not tried again. 429 and 5xx fall through to the throw and keep the tokens.
  if (!isTransient(reply.status)) {
    signOut();
    co_return co_await signIn();
  }
  throw base::StateError("Token refresh failed (" + std::to_string(reply.status) +
                         "): " + reply.body);
}

void GoogleAuth::signOut() {
  tokens_ = GoogleTokens();
  store_.remove();
}

bool GoogleAuth::isSignedIn() {
  loadTokens();
  return tokens_.refresh.has_value();
}

void GoogleAuth::loadTokens() {
  // A held refresh token means memory is current, so the file is read only when there is none. An
  // in-memory pair therefore wins over the file.
  if (tokens_.refresh) return;
  store_.loadInto(tokens_);
}

void GoogleAuth::saveTokens() const { store_.save(tokens_); }

TokenExpiry GoogleAuth::expiryAfter(std::chrono::seconds lifetime) const {
  // Cast to milliseconds so the sum has TokenExpiry's precision.
  return std::chrono::time_point_cast<std::chrono::milliseconds>(options_.clock->now()) +
         lifetime;
}

std::string GoogleAuth::tokenUrl() const { return options_.endpoints.tokenOrigin + "/token"; }

std::string GoogleAuth::authorizationUrl(const std::string& redirectUri,
                                         const std::string& challenge,
                                         const std::string& state) const {
  // Offline access with a forced consent prompt asks for a refresh token on every sign-in. S256
  // declares the challenge to be the PKCE hashed form of the verifier.
  const HttpHeaders parameters{
      {"client_id", config_.clientId()},
      {"redirect_uri", redirectUri},
      {"response_type", "code"},
      {"scope", kDriveFileScope},
      {"code_challenge", challenge},
      {"code_challenge_method", "S256"},
      {"access_type", "offline"},
      {"prompt", "consent"},
      {"state", state},
  };
  return options_.endpoints.authOrigin + "/o/oauth2/v2/auth?" + formEncode(parameters);
}

}  // namespace services
