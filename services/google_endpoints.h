#pragma once

#include <string>

// Where the Google sign-in and Drive clients send their requests, and the OAuth client they
// present. Each is a setting whose default is the program's built-in value; tests point the
// endpoints at loopback servers.
namespace services {

// Origins ("scheme://host[:port]", no trailing slash); the paths are fixed by the clients.
struct GoogleEndpoints {
  std::string authOrigin;    // the browser sign-in page's origin
  std::string tokenOrigin;   // the OAuth token endpoint's origin
  std::string apiOrigin;     // the Drive API, uploads included
  std::string viewerOrigin;  // the Drive web viewer, for share links

  // The built-in Google origins.
  static GoogleEndpoints builtIn();
  // The built-in origins, each replaced by its environment variable when that is set and
  // not empty: BREVANTA_GOOGLE_AUTH_URL, BREVANTA_GOOGLE_TOKEN_URL, BREVANTA_GOOGLE_API_URL,
  // BREVANTA_DRIVE_VIEWER_URL. Trailing slashes are dropped. Reads the environment now.
  static GoogleEndpoints fromEnvironment();
};

// The installed-application OAuth client. The secret of such a client is not
// confidential, but it is still never logged or shown.
struct GoogleClient {
  std::string id;
  std::string secret;

  // The program's registered client; empty where this build has none.
  static GoogleClient builtIn();
  // BREVANTA_GOOGLE_CLIENT_ID and BREVANTA_GOOGLE_CLIENT_SECRET; a field is empty where its
  // variable is unset or empty. Reads the environment now.
  static GoogleClient fromEnvironment();

  bool operator==(const GoogleClient&) const = default;
};

// The program's settings, read from the environment on first use and kept for the
// program's life. Main thread only.
const GoogleEndpoints& googleEndpoints();
const GoogleClient& environmentGoogleClient();

}  // namespace services
