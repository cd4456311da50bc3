/*
 * Tests the sign-in, refresh, sign-out and token-file rules of GoogleAuth, plus the loopback
 * redirect server, the timeout text, DriveConfig's client choice and GoogleEndpoints' environment
 * overrides. Each GoogleAuthTest case builds a GoogleAuth through makeAuth, which sends token
 * requests to tokenServer_ and opens sign-in pages in the FakeBrowser. tokenServer_ answers with
 * the replies enqueued in order and records each request, so tests can check the form that was
 * sent. When the browser follows, it reads the redirect_uri and state out of the sign-in address
 * and calls the loopback server with a code, which lets signIn reach its code exchange. Token
 * files are seeded with writeTokens and compared as exact text, with expiries built by
 * millisecondsAfterNow.
 */
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/files.h"
#include "services/ai_test_support.h"
#include "services/drive_config.h"
#include "services/google_auth.h"
#include "services/google_endpoints.h"
#include "services/google_test_support.h"
#include "services/loopback_redirect_server.h"
#include "services/mock_http_server.h"
#include "services/pkce.h"

namespace services {
namespace {

using namespace std::chrono_literals;
using testing_support::failureOf;
using testing_support::failureText;
using testing_support::millisecondsAfterNow;
using testing_support::MockHttpServer;
using testing_support::MockResponse;
using testing_support::permissionBits;
using testing_support::processEventsUntil;
using testing_support::runTask;

using Fields = std::vector<std::pair<std::string, std::string>>;

// Names and decoded values of a query or form, in their order.
Fields fieldsOf(const QString& query) {
  // Repeated names are kept and the query's order is preserved, so namesOf can check the exact
  // order of the parameters.
  Fields fields;
  for (const auto& [name, value] : QUrlQuery(query).queryItems(QUrl::FullyDecoded)) {
    fields.emplace_back(name.toStdString(), value.toStdString());
  }
  return fields;
}

// Keeps duplicates and order, so comparing against a list checks both the set of names and their
// sequence.
std::vector<std::string> namesOf(const Fields& fields) {
  std::vector<std::string> names;
  for (const auto& field : fields) names.push_back(field.first);
  return names;
}

// Returns the first field with that name. A missing name records a non-fatal failure and yields an
// empty string, so the test goes on and reports the later mismatches too.
std::string valueOf(const Fields& fields, const std::string& name) {
  for (const auto& [key, value] : fields) {
    if (key == name) return value;
  }
  ADD_FAILURE() << "no field " << name;
  return {};
}

// Plays the user's browser: keeps every sign-in address it is given and, when told to,
// follows it to the loopback redirect with a code and a state, keeping the page shown.
class FakeBrowser {
 public:
  // When false, open only records the address, so no redirect arrives and signIn waits until its
  // redirectWait runs out.
  bool follows = true;
  // When cleared, the redirect carries only a state and no code.
  std::optional<std::string> code = "4/0AbC-d_e";
  std::optional<std::string> state;  // the sign-in's own state unless set

  // Filled even when not following, so tests can count how many times a browser sign-in started.
  std::vector<std::string> openedUrls;
  // Set asynchronously when the redirect reply finishes; waitForPage polls for it.
  std::optional<std::string> page;

  // The lambda holds a raw this, so the browser must outlive any GoogleAuth that calls the opener.
  OpenBrowser opener() {
    return [this](const std::string& url) { open(url); };
  }

  // As new, for the next case of a table.
  void reset() {
    // Restores the same defaults as the member initialisers, so every table case starts from the
    // same browser.
    follows = true;
    code = "4/0AbC-d_e";
    state.reset();
    openedUrls.clear();
    page.reset();
  }

 private:
  void open(const std::string& url) {
    openedUrls.push_back(url);
    if (!follows) return;
    // The state and redirect_uri are taken from the address the auth built, so a default run
    // echoes its own state back.
    const Fields sent = fieldsOf(QUrl(QString::fromStdString(url)).query());
    QByteArray query;
    // Code comes first, then state, each percent-encoded. For example, "4/0AbC-d_e" is sent as
    // "4%2F0AbC-d_e".
    if (code) query += "code=" + QUrl::toPercentEncoding(QString::fromStdString(*code)) + "&";
    // An explicitly set empty state stays empty here, because value_or only falls back when the
    // optional holds no value.
    query += "state=" + QUrl::toPercentEncoding(
                            QString::fromStdString(state.value_or(valueOf(sent, "state"))));
    QUrl redirect(QString::fromStdString(valueOf(sent, "redirect_uri")));
    // The query is already percent-encoded ASCII, so Latin-1 conversion keeps it unchanged.
    redirect.setQuery(QString::fromLatin1(query));
    QNetworkReply* reply = manager_.get(QNetworkRequest(redirect));
    // Using the reply as the context object drops the connection once the reply is deleted;
    // deleteLater frees it after the body is read.
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
      page = reply->readAll().toStdString();
      reply->deleteLater();
    });
  }

  // The manager sends every redirect request this browser makes.
  QNetworkAccessManager manager_;
};

// The expected expiry for this reply is millisecondsAfterNow(3599s), and "1//R" becomes the stored
// refresh token.
const char* kSignInReply =
    R"({"access_token":"ya29.A","expires_in":3599,"refresh_token":"1//R","token_type":"Bearer"})";

class GoogleAuthTest : public testing_support::GoogleTestBase {
 protected:
  // Only the token origin is redirected to the mock server; the auth origin stays built-in,
  // because the fake browser reads the address rather than loading it. The ten-second wait keeps
  // normal runs well clear of a timeout; timeout tests pass short waits such as 250ms.
  std::shared_ptr<GoogleAuth> makeAuth(std::chrono::milliseconds redirectWait = 10s) {
    GoogleEndpoints endpoints = GoogleEndpoints::builtIn();
    endpoints.tokenOrigin = tokenServer_.baseUrl();
    return GoogleAuth::create(testConfig(), {.tokenFile = tokenFile(),
                                             .endpoints = endpoints,
                                             .tokenPost = postTokenForm,
                                             .openBrowser = browser_.opener(),
                                             .redirectWait = redirectWait,
                                             .clock = &clock_});
  }

  // A negative expiresIn writes an already expired token, for example -1h, which forces a refresh
  // or a sign-in on access.
  void writeTokens(const char* access, std::chrono::milliseconds expiresIn) {
    writeTokenFile(std::string(R"({"access":")") + access + R"(","refresh":"1//R","expiry":)" +
                   std::to_string(millisecondsAfterNow(expiresIn)) + "}");
  }

  // The page arrives after signIn's task has resolved, because the browser reads the loopback
  // answer asynchronously.
  void waitForPage() {
    EXPECT_TRUE(processEventsUntil([this] { return browser_.page.has_value(); }));
  }

  MockHttpServer tokenServer_;
  FakeBrowser browser_;
};

TEST_F(GoogleAuthTest, SignInExchangesTheRedirectedCodeAndSavesTheTokens) {
  tokenServer_.enqueue({.status = 200, .body = kSignInReply});
  // The task's result is the new access token from the code exchange.
  EXPECT_EQ(runTask(makeAuth()->signIn()), "ya29.A");
  waitForPage();
  EXPECT_EQ(browser_.page, kSignInConnectedPage);

  ASSERT_EQ(browser_.openedUrls.size(), 1u);
  const QUrl url(QString::fromStdString(browser_.openedUrls[0]));
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_EQ(url.host(), "accounts.google.com");
  EXPECT_EQ(url.path(), "/o/oauth2/v2/auth");
  const Fields sent = fieldsOf(url.query());
  // The parameter order is checked as well as the names.
  EXPECT_EQ(namesOf(sent),
            (std::vector<std::string>{"client_id", "redirect_uri", "response_type", "scope",
                                      "code_challenge", "code_challenge_method", "access_type",
                                      "prompt", "state"}));
  const std::string redirectUri = valueOf(sent, "redirect_uri");
  EXPECT_EQ(valueOf(sent, "client_id"), "123456789012-testclient.apps.example");
  EXPECT_TRUE(QUrl(QString::fromStdString(redirectUri)).port() > 0) << redirectUri;
  EXPECT_EQ(redirectUri.rfind("http://127.0.0.1:", 0), 0u) << redirectUri;
  EXPECT_EQ(redirectUri.find('/', 7), std::string::npos) << redirectUri;
  EXPECT_EQ(valueOf(sent, "response_type"), "code");
  EXPECT_EQ(valueOf(sent, "scope"), "https://www.googleapis.com/auth/drive.file");
  EXPECT_EQ(valueOf(sent, "code_challenge_method"), "S256");
  EXPECT_EQ(valueOf(sent, "access_type"), "offline");
  EXPECT_EQ(valueOf(sent, "prompt"), "consent");
  const std::string state = valueOf(sent, "state");
  // The state must have the PKCE state length and use only URL-safe characters.
  EXPECT_EQ(state.size(), pkce::kStateLength);
  EXPECT_EQ(state.find_first_not_of(pkce::kUrlSafeAlphabet), std::string::npos);

  const auto requests = tokenServer_.requests();
  // Exactly one token request, the code exchange, is made.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/token");
  EXPECT_EQ(requests[0].header("Content-Type"),
            "application/x-www-form-urlencoded; charset=utf-8");
  const Fields form = fieldsOf(QString::fromStdString(requests[0].body));
  EXPECT_EQ(namesOf(form), (std::vector<std::string>{"client_id", "client_secret", "code",
                                                     "code_verifier", "grant_type",
                                                     "redirect_uri"}));
  EXPECT_EQ(valueOf(form, "client_id"), "123456789012-testclient.apps.example");
  EXPECT_EQ(valueOf(form, "client_secret"), "test-secret");
  EXPECT_EQ(valueOf(form, "code"), "4/0AbC-d_e");
  EXPECT_EQ(valueOf(form, "grant_type"), "authorization_code");
  // The exchange must repeat the same redirect_uri that the sign-in address used.
  EXPECT_EQ(valueOf(form, "redirect_uri"), redirectUri);
  const std::string verifier = valueOf(form, "code_verifier");
  EXPECT_EQ(verifier.size(), pkce::kVerifierLength);
  // The verifier sent in the exchange must hash to the challenge sent in the sign-in address.
  EXPECT_EQ(pkce::challengeFor(verifier), valueOf(sent, "code_challenge"));

  // Keys are written in the order access, refresh, expiry, with the expiry in milliseconds.
  EXPECT_EQ(tokenFileText(), R"({"access":"ya29.A","refresh":"1//R","expiry":)" +
                                 std::to_string(millisecondsAfterNow(3599s)) + "}");
  EXPECT_EQ(permissionBits(tokenFile()), 0600u);
  // A fresh instance reads the saved file, which shows the tokens persist beyond the one that
  // signed in.
  EXPECT_TRUE(makeAuth()->isSignedIn());
}

TEST_F(GoogleAuthTest, RedirectWithoutCodeOrWithAnotherStateIsCancelled) {
  struct Case {
    const char* name;
    std::optional<std::string> code;
    std::optional<std::string> state;
  };
  // "wrong state" sends a state that is not the sign-in's own, "empty state" sends an explicit
  // empty one, and "no code" keeps the real state but omits the code.
  const Case cases[] = {
      {"wrong state", "4/0AbC-d_e", "0123456789abcdef"},
      {"empty state", "4/0AbC-d_e", ""},
      {"no code", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    browser_.reset();
    browser_.code = c.code;
    browser_.state = c.state;
    // Each case uses a new auth and therefore a new loopback server, so its state differs from the
    // last case's state.
    const auto failure = failureOf(makeAuth()->signIn());
    EXPECT_EQ(failureText(failure), "Bad state: Google sign-in did not complete.");
    waitForPage();
    // The browser still gets a page, the cancelled one, even though the sign-in fails.
    EXPECT_EQ(browser_.page, kSignInCancelledPage);
    // A rejected redirect never reaches the code exchange, so no token request is made and no file
    // is written.
    EXPECT_TRUE(tokenServer_.requests().empty());
    EXPECT_FALSE(std::filesystem::exists(tokenFile()));
  }
}

TEST_F(GoogleAuthTest, NoRedirectInTimeFailsAndClosesTheServer) {
  browser_.follows = false;
  const auto failure = failureOf(makeAuth(250ms)->signIn());
  // The wait is printed as hours:minutes:seconds.microseconds, so 250ms reads 0:00:00.250000.
  EXPECT_EQ(failureText(failure), "TimeoutException after 0:00:00.250000: No stream event");

  ASSERT_EQ(browser_.openedUrls.size(), 1u);
  const QUrl redirect(QString::fromStdString(valueOf(
      fieldsOf(QUrl(QString::fromStdString(browser_.openedUrls[0])).query()), "redirect_uri")));
  // Connecting to the redirect port after the timeout must fail, which shows the server stopped
  // listening.
  QTcpSocket probe;
  probe.connectToHost(redirect.host(), static_cast<quint16>(redirect.port()));
  EXPECT_FALSE(probe.waitForConnected(2000));
  EXPECT_TRUE(tokenServer_.requests().empty());
}

// Browsers open spare connections ahead of need; one that never sends must not hide the
// redirect, and after the one answer nothing more is accepted.
TEST(LoopbackRedirectServer, AnswersTheFirstCompleteRequestOnlyOnce) {
  const auto server = LoopbackRedirectServer::listen();
  const QUrl redirect(QString::fromStdString(server->redirectUri()));
  const auto port = static_cast<quint16>(redirect.port());
  // The idle socket connects first and never sends anything, like a spare connection a browser
  // opens in advance.
  QTcpSocket idle;
  QTcpSocket browser;
  idle.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(idle.waitForConnected(2000));
  browser.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(browser.waitForConnected(2000));
  // "s%2B1" decodes to the state "s+1". In "4%2F0A+b", %2F becomes '/' and '+' becomes a space,
  // giving "4/0A b".
  browser.write("GET /?state=s%2B1&code=4%2F0A+b HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  ASSERT_TRUE(browser.waitForBytesWritten(2000));

  // The code is returned only because the decoded state matches the expected "s+1".
  EXPECT_EQ(runTask(server->answerFirstRequest("s+1", 5s)), "4/0A b");
  std::string answer;
  // Reads until the server closes or the page's closing tag has arrived, since the answer may come
  // in several chunks.
  ASSERT_TRUE(processEventsUntil([&] {
    answer += browser.readAll().toStdString();
    return browser.state() == QAbstractSocket::UnconnectedState ||
           answer.find("</p>") != std::string::npos;
  }));
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
  EXPECT_NE(answer.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos);
  // The body after the blank line ending the headers must be exactly the connected page.
  EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), kSignInConnectedPage);

  QTcpSocket late;
  late.connectToHost(QHostAddress::LocalHost, port);
  // A connection after the one answer is refused.
  EXPECT_FALSE(late.waitForConnected(1000));
}

TEST(RedirectTimeout, PrintsTheWaitAsHoursMinutesSecondsAndMicroseconds) {
  EXPECT_STREQ(RedirectTimeout(5min).what(),
               "TimeoutException after 0:05:00.000000: No stream event");
  // Hours are not zero-padded and milliseconds become six microsecond digits, so 3h 2min 1s 7ms
  // reads 3:02:01.007000.
  EXPECT_STREQ(RedirectTimeout(3h + 2min + 1s + 7ms).what(),
               "TimeoutException after 3:02:01.007000: No stream event");
}

TEST_F(GoogleAuthTest, RefusedOrMalformedTokenRepliesSaveNothing) {
  struct Case {
    MockResponse reply;
    std::string failure;
  };
  // The first case is a refusal whose text carries the status and body. The rest are 200 replies
  // with a missing access token, a string lifetime or a non-object body, each expecting its own
  // exact message.
  const Case cases[] = {
      {{.status = 400, .body = R"({"error":"invalid_grant"})"},
       R"(Bad state: Token exchange failed (400): {"error":"invalid_grant"})"},
      {{.status = 200, .body = R"({"refresh_token":"1//R"})"},
       "type 'Null' is not a subtype of type 'String' in type cast"},
      {{.status = 200, .body = R"({"access_token":"a","expires_in":"3600"})"},
       "type 'String' is not a subtype of type 'num?' in type cast"},
      {{.status = 200, .body = R"(["a"])"},
       "type 'List<dynamic>' is not a subtype of type 'Map<String, dynamic>' in type cast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    tokenServer_.enqueue(c.reply);
    browser_.reset();
    // The browser is reset so each case's sign-in follows to the redirect and reaches the queued
    // reply.
    EXPECT_EQ(failureText(failureOf(makeAuth()->signIn())), c.failure);
    // No case may leave a token file behind.
    EXPECT_FALSE(std::filesystem::exists(tokenFile()));
  }
}

// A reply without a refresh token keeps the one already known; without a lifetime the
// token lasts an hour.
TEST_F(GoogleAuthTest, SignInKeepsAnEarlierRefreshTokenAndDefaultsTheLifetime) {
  // An expired access token with a refresh token still counts as signed in.
  writeTokens("ya29.old", -1h);
  // A fractional lifetime of 12.9 seconds is stored as 12 seconds; the next reply has no lifetime
  // and falls back to one hour.
  tokenServer_.enqueue({.status = 200, .body = R"({"access_token":"ya29.B","expires_in":12.9})"});
  tokenServer_.enqueue({.status = 200, .body = R"({"access_token":"ya29.C"})"});
  const auto auth = makeAuth();
  ASSERT_TRUE(auth->isSignedIn());
  EXPECT_EQ(runTask(auth->signIn()), "ya29.B");
  // The reply had no refresh token, so the earlier "1//R" is kept.
  EXPECT_EQ(tokenFileText(), R"({"access":"ya29.B","refresh":"1//R","expiry":)" +
                                 std::to_string(millisecondsAfterNow(12s)) + "}");
  EXPECT_EQ(runTask(auth->signIn()), "ya29.C");
  EXPECT_EQ(tokenFileText(), R"({"access":"ya29.C","refresh":"1//R","expiry":)" +
                                 std::to_string(millisecondsAfterNow(1h)) + "}");
}

TEST_F(GoogleAuthTest, StoredTokenIsUsedUntilTwoMinutesBeforeItsExpiry) {
  // With three minutes left, the stored token is returned with no token request and no browser.
  writeTokens("ya29.stored", 3min);
  EXPECT_EQ(runTask(makeAuth()->accessToken()), "ya29.stored");
  EXPECT_TRUE(tokenServer_.requests().empty());
  EXPECT_TRUE(browser_.openedUrls.empty());
}

// The refresh token is never replaced by a refresh, even when the reply carries one.
TEST_F(GoogleAuthTest, RefreshReplacesTheAccessTokenAndExpiryOnly) {
  struct Case {
    const char* reply;
    std::chrono::milliseconds lifetime;
  };
  const Case cases[] = {
      {R"({"access_token":"ya29.new","expires_in":1800,"refresh_token":"1//other"})", 1800s},
      {R"({"access_token":"ya29.new"})", 1h},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // One minute left is close enough to expiry that the stored token is refreshed.
    writeTokens("ya29.stored", 1min);
    tokenServer_.enqueue({.status = 200, .body = c.reply});
    // The mock server's request log grows across cases, so the count is taken before each access.
    const size_t before = tokenServer_.requests().size();
    EXPECT_EQ(runTask(makeAuth()->accessToken()), "ya29.new");

    const auto requests = tokenServer_.requests();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().target, "/token");
    // The refresh form has exactly these fields in this order, and no code or redirect_uri.
    EXPECT_EQ(fieldsOf(QString::fromStdString(requests.back().body)),
              (Fields{{"client_id", "123456789012-testclient.apps.example"},
                      {"client_secret", "test-secret"},
                      {"refresh_token", "1//R"},
                      {"grant_type", "refresh_token"}}));
    // The stored refresh token stays "1//R" even when the reply offers "1//other". The expiry
    // follows the reply, or one hour when it gives no lifetime.
    EXPECT_EQ(tokenFileText(), R"({"access":"ya29.new","refresh":"1//R","expiry":)" +
                                   std::to_string(millisecondsAfterNow(c.lifetime)) + "}");
    EXPECT_TRUE(browser_.openedUrls.empty());
  }
}

// A busy or failing token service must not cost the user the sign-in.
TEST_F(GoogleAuthTest, RefreshThatMeetsABusyServiceKeepsTheTokens) {
  struct Case {
    MockResponse reply;
    std::string failure;
  };
  // A 503, a 500 and a 429 are each treated as temporary, so each is reported without signing out.
  const Case cases[] = {
      {{.status = 503, .body = "unavailable", .contentType = "text/plain"},
       "Bad state: Token refresh failed (503): unavailable"},
      {{.status = 500, .body = ""}, "Bad state: Token refresh failed (500): "},
      {{.status = 429, .body = R"({"error":"rate_limit"})"},
       R"(Bad state: Token refresh failed (429): {"error":"rate_limit"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    writeTokens("ya29.stored", 1min);
    const std::string file = tokenFileText();
    tokenServer_.enqueue(c.reply);
    const auto auth = makeAuth();
    EXPECT_EQ(failureText(failureOf(auth->accessToken())), c.failure);
    // The file must be unchanged byte for byte, not just still present.
    EXPECT_EQ(tokenFileText(), file);
    EXPECT_TRUE(auth->isSignedIn());
    EXPECT_TRUE(browser_.openedUrls.empty());
  }
}

TEST_F(GoogleAuthTest, RefreshWithoutAnswerKeepsTheTokens) {
  writeTokens("ya29.stored", 1min);
  const std::string file = tokenFileText();
  GoogleEndpoints endpoints = GoogleEndpoints::builtIn();
  {
    MockHttpServer closed;
    endpoints.tokenOrigin = closed.baseUrl();
  }
  const auto auth = GoogleAuth::create(testConfig(), {.tokenFile = tokenFile(),
                                                      .endpoints = endpoints,
                                                      .openBrowser = browser_.opener(),
                                                      .clock = &clock_});
  // Only the "ClientException: " prefix is checked, because the rest of the message depends on the
  // connection error.
  EXPECT_EQ(failureText(failureOf(auth->accessToken())).rfind("ClientException: ", 0), 0u);
  EXPECT_EQ(tokenFileText(), file);
  EXPECT_TRUE(auth->isSignedIn());
}

// A refusal that every later try would meet too: the tokens go and the browser sign-in
// starts, so publishing does not fail until the user disconnects by hand.
TEST_F(GoogleAuthTest, RefusedRefreshSignsOutAndSignsInAgain) {
  // Each of these 400, 401 and 403 replies counts as a final refusal, unlike the busy replies
  // above.
  const MockResponse refusals[] = {
      {.status = 400, .body = R"({"error":"invalid_grant","error_description":"Bad Request"})"},
      {.status = 401, .body = R"({"error":"unauthorized_client"})"},
      {.status = 400, .body = R"({"error":"invalid_request"})"},
      {.status = 403, .body = "forbidden", .contentType = "text/plain"},
  };
  for (const MockResponse& refusal : refusals) {
    SCOPED_TRACE(refusal.body);
    // An expired token forces a refresh, which meets the refusal; the second queued reply then
    // answers the new sign-in's code exchange.
    writeTokens("ya29.stored", -1min);
    tokenServer_.enqueue(refusal);
    tokenServer_.enqueue({.status = 200, .body = kSignInReply});
    browser_.reset();
    const auto auth = makeAuth();
    // The browser sign-in starts once and its token is returned from the same accessToken call.
    EXPECT_EQ(runTask(auth->accessToken()), "ya29.A");
    EXPECT_EQ(browser_.openedUrls.size(), 1u);
    EXPECT_EQ(tokenFileText(), R"({"access":"ya29.A","refresh":"1//R","expiry":)" +
                                   std::to_string(millisecondsAfterNow(3599s)) + "}");
  }

  // When the new sign-in does not complete either, nothing of the old grant is left.
  writeTokens("ya29.stored", -1min);
  // This time the browser does not follow, so the new sign-in times out after 100ms.
  tokenServer_.enqueue(refusals[0]);
  browser_.reset();
  browser_.follows = false;
  const auto auth = makeAuth(100ms);
  EXPECT_EQ(failureText(failureOf(auth->accessToken())),
            "TimeoutException after 0:00:00.100000: No stream event");
  // The refused grant's file was removed before the sign-in began, so it is gone even though that
  // sign-in failed.
  EXPECT_FALSE(std::filesystem::exists(tokenFile()));
  EXPECT_FALSE(auth->isSignedIn());
}

TEST_F(GoogleAuthTest, WithoutTokensAccessStartsTheBrowserSignIn) {
  tokenServer_.enqueue({.status = 200, .body = kSignInReply});
  // With no token file, accessToken opens the browser once and returns the exchanged token.
  EXPECT_EQ(runTask(makeAuth()->accessToken()), "ya29.A");
  EXPECT_EQ(browser_.openedUrls.size(), 1u);
}

TEST_F(GoogleAuthTest, SignOutForgetsTheTokensAndDeletesTheFile) {
  writeTokens("ya29.stored", 1h);
  const auto auth = makeAuth();
  ASSERT_TRUE(auth->isSignedIn());
  auth->signOut();
  EXPECT_FALSE(std::filesystem::exists(tokenFile()));
  EXPECT_FALSE(auth->isSignedIn());
  // A second sign-out finds no file and still must not throw.
  EXPECT_NO_THROW(auth->signOut());
}

TEST_F(GoogleAuthTest, UnreadableTokenFileIsNoSignInAndStays) {
  // The file is not valid JSON: it counts as no sign-in, yet it is left untouched rather than
  // deleted.
  writeTokenFile("{not json");
  EXPECT_FALSE(makeAuth()->isSignedIn());
  EXPECT_EQ(tokenFileText(), "{not json");
}

TEST_F(GoogleAuthTest, WithoutARegisteredClientNothingIsOpened) {
  // An empty id and secret with no config file mean no client at all. Default endpoints are used,
  // since no request should be sent.
  const auto auth = GoogleAuth::create(
      DriveConfig("/nonexistent/drive_config.json", {"", ""}),
      {.tokenFile = tokenFile(), .openBrowser = browser_.opener(), .clock = &clock_});
  // The failure names the environment variable that supplies the client id.
  EXPECT_EQ(failureText(failureOf(auth->accessToken())),
            "Bad state: Google sign-in needs a registered client id (BREVANTA_GOOGLE_CLIENT_ID).");
  // Nothing is opened, because the failure happens before the browser step.
  EXPECT_TRUE(browser_.openedUrls.empty());
}

TEST_F(GoogleAuthTest, DriveConfigReadsItsFileWhereAReadingFailureEndsIt) {
  struct Case {
    const char* file;
    const char* fileId;
    const char* fileSecret;
  };
  // Fields are read id first, then secret. A wrong type in the secret keeps the id, a wrong type
  // in the id leaves both empty, and a non-object or broken file gives nothing.
  const Case cases[] = {
      {R"({"clientId":"own-id","clientSecret":"own-secret"})", "own-id", "own-secret"},
      {R"({"clientSecret":"own-secret"})", "", "own-secret"},
      {R"({"clientId":"own-id","clientSecret":7})", "own-id", ""},
      {R"({"clientId":7,"clientSecret":"own-secret"})", "", ""},
      {R"(["own-id"])", "", ""},
      {"{", "", ""},
  };
  const std::filesystem::path path = folder() / "drive_config.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    base::writeFileAtomically(path, c.file);
    DriveConfig config(path, {"built-in-id", "built-in-secret"});
    // load returns the same config, which lets it be chained as in the sign-in test below.
    EXPECT_EQ(&config.load(), &config);
    EXPECT_EQ(config.fileClientId(), c.fileId);
    EXPECT_EQ(config.fileClientSecret(), c.fileSecret);
  }
}

// The environment's fields win one by one; a saved own client replaces the built-in one
// as a pair, and only when it has an id.
TEST_F(GoogleAuthTest, DriveConfigPresentsTheStrongestClient) {
  struct Case {
    const char* file;  // nullptr: no file
    GoogleClient environment;
    GoogleClient presented;
  };
  const GoogleClient builtIn{"built-in-id", "built-in-secret"};
  // The cases show that a file with only an id still replaces the built-in pair, leaving an empty
  // secret. An empty id in the file keeps the built-in pair. An environment id with an empty
  // environment secret takes the file's secret. Only an inUse of literal false sets the own client
  // aside.
  const Case cases[] = {
      {nullptr, {}, builtIn},
      {R"({"clientId":"own-id","clientSecret":"own-secret"})", {}, {"own-id", "own-secret"}},
      {R"({"clientId":"own-id"})", {}, {"own-id", ""}},
      {R"({"clientId":"","clientSecret":"own-secret"})", {}, builtIn},
      {R"({"clientId":"own-id","clientSecret":"own-secret"})", {"env-id", ""},
       {"env-id", "own-secret"}},
      {nullptr, {"env-id", "env-secret"}, {"env-id", "env-secret"}},
      // Set aside for the built-in client; anything but false keeps it in use.
      {R"({"clientId":"own-id","clientSecret":"own-secret","inUse":false})", {}, builtIn},
      {R"({"clientId":"own-id","clientSecret":"own-secret","inUse":"no"})", {},
       {"own-id", "own-secret"}},
  };
  const std::filesystem::path path = folder() / "drive_config.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    // The file is removed first so a previous case's file cannot affect a "no file" case.
    std::filesystem::remove(path);
    if (c.file) base::writeFileAtomically(path, c.file);
    DriveConfig config(path, builtIn, c.environment);
    config.load();
    EXPECT_EQ(GoogleClient(config.clientId(), config.clientSecret()), c.presented);
  }
}

TEST_F(GoogleAuthTest, OwnClientIsSavedOwnerOnlyAndSignsIn) {
  // The "cfg" folder does not exist beforehand, so saving must create it.
  const std::filesystem::path path = folder() / "cfg" / "drive_config.json";
  DriveConfig config(path, {"", ""});
  config.saveOwnClient({"own-id", "own-secret"});
  EXPECT_EQ(base::readFile(path), R"({"clientId":"own-id","clientSecret":"own-secret"})");
  // The saved client is readable and writable by its owner only.
  EXPECT_EQ(permissionBits(path), 0600u);
  EXPECT_EQ(config.clientId(), "own-id");

  // A config made later, as every sign-in makes one, presents it too.
  DriveConfig later(path, {"", ""});
  GoogleEndpoints endpoints = GoogleEndpoints::builtIn();
  endpoints.tokenOrigin = tokenServer_.baseUrl();
  tokenServer_.enqueue({.status = 200, .body = kSignInReply});
  EXPECT_EQ(runTask(GoogleAuth::create(later.load(), {.tokenFile = tokenFile(),
                                                      .endpoints = endpoints,
                                                      .openBrowser = browser_.opener(),
                                                      .clock = &clock_})
                        ->signIn()),
            "ya29.A");
  const Fields form = fieldsOf(QString::fromStdString(tokenServer_.requests().at(0).body));
  // The code exchange uses the saved client's id and secret.
  EXPECT_EQ(valueOf(form, "client_id"), "own-id");
  EXPECT_EQ(valueOf(form, "client_secret"), "own-secret");

  // Without a built-in client to fall back on, a client set aside is still the one in use.
  later.setOwnClientInUse(false);
  EXPECT_EQ(base::readFile(path),
            R"({"clientId":"own-id","clientSecret":"own-secret","inUse":false})");
  EXPECT_EQ(later.clientId(), "own-id");

  // Forgetting the client deletes the file and leaves no client, neither own nor built-in.
  later.forgetOwnClient();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(later.clientId(), "");
  EXPECT_FALSE(later.ownClient());
}

TEST(GoogleEndpoints, EnvironmentReplacesTheBuiltInValues) {
  const char* variables[] = {"BREVANTA_GOOGLE_AUTH_URL", "BREVANTA_GOOGLE_TOKEN_URL",
                             "BREVANTA_GOOGLE_API_URL", "BREVANTA_DRIVE_VIEWER_URL",
                             "BREVANTA_GOOGLE_CLIENT_ID", "BREVANTA_GOOGLE_CLIENT_SECRET"};
  // Cleared first so the built-in values are read regardless of the test process's environment.
  for (const char* variable : variables) ::unsetenv(variable);
  const GoogleEndpoints builtIn = GoogleEndpoints::fromEnvironment();
  EXPECT_EQ(builtIn.authOrigin, "https://accounts.google.com");
  EXPECT_EQ(builtIn.tokenOrigin, "https://oauth2.googleapis.com");
  EXPECT_EQ(builtIn.apiOrigin, "https://www.googleapis.com");
  EXPECT_EQ(builtIn.viewerOrigin, "https://drive.google.com");

  ::setenv("BREVANTA_GOOGLE_TOKEN_URL", "http://127.0.0.1:9/", 1);
  ::setenv("BREVANTA_GOOGLE_API_URL", "", 1);
  ::setenv("BREVANTA_GOOGLE_CLIENT_ID", "own-id", 1);
  const GoogleEndpoints configured = GoogleEndpoints::fromEnvironment();
  const GoogleClient client = GoogleClient::fromEnvironment();
  // Cleared again before the checks, so later tests see no leftover settings even if a check here
  // fails.
  for (const char* variable : variables) ::unsetenv(variable);
  EXPECT_EQ(configured.tokenOrigin, "http://127.0.0.1:9");
  EXPECT_EQ(configured.apiOrigin, "https://www.googleapis.com");
  EXPECT_EQ(configured.authOrigin, "https://accounts.google.com");
  EXPECT_EQ(client.id, "own-id");
  // An unset secret variable gives an empty secret while the id is still taken.
  EXPECT_EQ(client.secret, "");
}

}  // namespace
}  // namespace services
