/*
 * Publishes a video to Drive in three requests sent with one bearer token. A POST opens a
 * resumable upload session, a PUT sends the file to the address that session returns, and a POST
 * of a permission makes the file readable by anyone. Each step checks its status and throws
 * base::StateError on failure. The session address and the returned file id are checked before the
 * token or the id is used in the next request, and the result is the file's id and its view link.
 */
#include "services/drive_client.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

#include <QHostAddress>
#include <QString>
#include <QUrl>

#include "base/errors.h"
#include "base/json.h"

namespace services {

namespace {

constexpr const char* kJsonContentType = "application/json; charset=UTF-8";

int defaultPort(const QString& scheme) { return scheme == QLatin1String("https") ? 443 : 80; }

// The session address must be where the API itself lives, over https (plain http only on
// this machine, where tests run their servers), before the bearer token is sent to it.
bool isExpectedUploadAddress(const std::string& location, const std::string& apiOrigin) {
  // StrictMode rejects a location with malformed parts instead of repairing it. Ports are compared
  // with scheme defaults filled in, so an https location with an explicit 443 matches an https
  // origin written without a port.
  const QUrl url(QString::fromStdString(location), QUrl::StrictMode);
  const QUrl api(QString::fromStdString(apiOrigin));
  if (!url.isValid() || url.scheme() != api.scheme() ||
      url.host().compare(api.host(), Qt::CaseInsensitive) != 0 ||
      url.port(defaultPort(url.scheme())) != api.port(defaultPort(api.scheme()))) {
    return false;
  }
  if (url.scheme() == QLatin1String("https")) return true;
  // Plain http passes only for a host named localhost or a loopback address; a host name that is
  // not an address never counts as loopback.
  return url.scheme() == QLatin1String("http") &&
         (url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback());
}

// Drive ids are URL-safe tokens; anything else must not be spliced into a path.
bool isUsableFileId(const std::string& id) {
  // An empty id, or one holding '/', '.', '?' or any non-ASCII byte, is refused before it can be
  // put into the permission path.
  return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '_';
  });
}

std::string failureText(const char* what, const GoogleHttpResponse& response) {
  // For example "Drive upload failed (403): <body>".
  return std::string(what) + " (" + std::to_string(response.status) + "): " + response.body;
}

struct UploadReply {
  std::string id;
  std::optional<std::string> webViewLink;
};

// Throws base::TypeError when the body parses to a non-object or lacks a string id. A missing or
// non-string webViewLink is left empty instead.
UploadReply decodeUploadReply(const std::string& body) {
  const base::Json json = base::parseJson(body);
  if (!json.is_object()) {
    throw base::TypeError::cast(base::jsonTypeName(json), "Map<String, dynamic>");
  }
  const auto id = json.find("id");
  if (id == json.end() || !id->is_string()) {
    throw base::TypeError::cast(id == json.end() ? "Null" : base::jsonTypeName(*id), "String");
  }
  UploadReply reply{.id = id->get<std::string>()};
  const auto link = json.find("webViewLink");
  if (link != json.end() && link->is_string()) reply.webViewLink = link->get<std::string>();
  return reply;
}

std::string compactJson(std::initializer_list<std::pair<const char*, std::string>> members) {
  base::Json json = base::Json::object();
  for (const auto& [key, value] : members) json[key] = value;
  return base::writeJson(json, base::JsonStyle::compact);
}

// Every value is a copy, so the publisher that started it may go away meanwhile.
QCoro::Task<PublishedFile> publish(std::shared_ptr<GoogleAuth> auth, GoogleSend send,
                                   GoogleEndpoints endpoints, std::string path,
                                   std::string name) {
  // The token is fetched once and sent with all three requests.
  const std::string authorization = "Bearer " + co_await auth->accessToken();

  GoogleHttpRequest session{
      .method = "POST",
      .url = endpoints.apiOrigin +
             "/upload/drive/v3/files?uploadType=resumable&fields=id,webViewLink",
      .headers = {{"Authorization", authorization}, {"Content-Type", kJsonContentType}},
      .body = compactJson({{"name", name}, {"mimeType", "video/mp4"}}),
  };
  const GoogleHttpResponse sessionReply = co_await send(std::move(session));
  if (sessionReply.status != 200) {
    throw base::StateError(failureText("Drive upload could not start", sessionReply));
  }
  const std::string* location = sessionReply.header("location");
  if (!location) throw base::StateError("Drive did not return an upload session.");
  if (!isExpectedUploadAddress(*location, endpoints.apiOrigin)) {
    throw base::StateError("Drive returned an upload session at an unexpected address.");
  }

  // The body is given as the file's path rather than its bytes.
  GoogleHttpRequest upload{
      .method = "PUT",
      .url = *location,
      .headers = {{"Authorization", authorization}, {"Content-Type", "video/mp4"}},
      .body = std::filesystem::path(path),
  };
  const GoogleHttpResponse uploadReply = co_await send(std::move(upload));
  // The upload accepts 200 or 201, whereas the session and permission requests need exactly 200.
  if (uploadReply.status != 200 && uploadReply.status != 201) {
    throw base::StateError(failureText("Drive upload failed", uploadReply));
  }
  const UploadReply uploaded = decodeUploadReply(uploadReply.body);
  if (!isUsableFileId(uploaded.id)) {
    throw base::StateError("Drive returned an unusable file id.");
  }

  GoogleHttpRequest permission{
      .method = "POST",
      .url = endpoints.apiOrigin + "/drive/v3/files/" + uploaded.id + "/permissions",
      .headers = {{"Authorization", authorization}, {"Content-Type", kJsonContentType}},
      .body = compactJson({{"role", "reader"}, {"type", "anyone"}}),
  };
  const GoogleHttpResponse permissionReply = co_await send(std::move(permission));
  if (permissionReply.status != 200) {
    throw base::StateError(failureText("Could not create the share link", permissionReply));
  }
  // When the upload reply carried no string webViewLink, the link is built as
  // <viewerOrigin>/file/d/<id>/view.
  co_return PublishedFile{
      .id = uploaded.id,
      .link = uploaded.webViewLink.value_or(endpoints.viewerOrigin + "/file/d/" + uploaded.id +
                                            "/view"),
  };
}

}  // namespace

DrivePublisher::DrivePublisher(std::shared_ptr<GoogleAuth> auth, GoogleSend send,
                               GoogleEndpoints endpoints)
    : auth_(std::move(auth)), send_(std::move(send)), endpoints_(std::move(endpoints)) {}

GoogleSend DrivePublisher::defaultSend() {
  return [](GoogleHttpRequest request) { return sendGoogleRequest(std::move(request)); };
}

QCoro::Task<PublishedFile> DrivePublisher::publishVideo(std::string path, std::string name) const {
  return publish(auth_, send_, endpoints_, std::move(path), std::move(name));
}

}  // namespace services
