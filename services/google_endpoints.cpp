/*
 * Resolves the service origins and the OAuth client from environment variables over built-in
 * defaults. The two accessors cache their results in function-local statics, so the environment is
 * read once, on first call.
 */
#include "services/google_endpoints.h"

#include <cstdlib>

namespace services {

namespace {

// No desktop client is registered for this build; a user who registers one enters it in
// the settings (or supplies it through the environment).
constexpr const char* kBuiltInClientId = "";
constexpr const char* kBuiltInClientSecret = "";

// An unset and an empty variable both fall back, so setting a variable to the empty string cannot
// clear a default.
std::string setting(const char* variable, std::string fallback) {
  const char* configured = std::getenv(variable);
  if (configured == nullptr || *configured == '\0') return fallback;
  return configured;
}

std::string origin(const char* variable, std::string fallback) {
  std::string url = setting(variable, std::move(fallback));
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

GoogleEndpoints GoogleEndpoints::builtIn() {
  return {
      .authOrigin = "https://accounts.google.com",
      .tokenOrigin = "https://oauth2.googleapis.com",
      .apiOrigin = "https://www.googleapis.com",
      .viewerOrigin = "https://drive.google.com",
  };
}

GoogleEndpoints GoogleEndpoints::fromEnvironment() {
  // Each default is moved into origin(), which returns it unchanged when its variable is not set.
  GoogleEndpoints defaults = builtIn();
  return {
      .authOrigin = origin("BREVANTA_GOOGLE_AUTH_URL", std::move(defaults.authOrigin)),
      .tokenOrigin = origin("BREVANTA_GOOGLE_TOKEN_URL", std::move(defaults.tokenOrigin)),
      .apiOrigin = origin("BREVANTA_GOOGLE_API_URL", std::move(defaults.apiOrigin)),
      .viewerOrigin = origin("BREVANTA_DRIVE_VIEWER_URL", std::move(defaults.viewerOrigin)),
  };
}

GoogleClient GoogleClient::builtIn() { return {kBuiltInClientId, kBuiltInClientSecret}; }

GoogleClient GoogleClient::fromEnvironment() {
  return {
      .id = setting("BREVANTA_GOOGLE_CLIENT_ID", ""),
      .secret = setting("BREVANTA_GOOGLE_CLIENT_SECRET", ""),
  };
}

const GoogleEndpoints& googleEndpoints() {
  // Initialised on the first call only, so later changes to the environment are not seen.
  static const GoogleEndpoints endpoints = GoogleEndpoints::fromEnvironment();
  return endpoints;
}

const GoogleClient& environmentGoogleClient() {
  static const GoogleClient client = GoogleClient::fromEnvironment();
  return client;
}

}  // namespace services
