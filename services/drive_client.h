#pragma once

#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "services/google_auth.h"
#include "services/google_endpoints.h"
#include "services/google_http.h"

// Publishing a video to the user's Google Drive with a public link.
namespace services {

// A published video: its Drive file id and its share link.
struct PublishedFile {
  std::string id;
  std::string link;
  bool operator==(const PublishedFile&) const = default;
};

// Uploads through the Drive API in three requests: a resumable session, the whole file in
// one streamed PUT, and an "anyone may read" permission. Keeps no state between publishes;
// a copy may be dropped while its publish runs. Main thread only.
//
// Failures, as the user sees them:
//   "Bad state: Drive upload could not start (<status>): <body>"
//   "Bad state: Drive did not return an upload session."
//   "Bad state: Drive returned an upload session at an unexpected address."  the session
//       is not https on the configured API host (http only for a loopback host), so the
//       token is not sent to it
//   "Bad state: Drive upload failed (<status>): <body>"
//   "Bad state: Drive returned an unusable file id."  the file is on Drive, unshared
//   "Bad state: Could not create the share link (<status>): <body>"  the file is on Drive
// and, unchanged, the failures of GoogleAuth::accessToken, base::TypeError for an upload
// reply without a string "id", base::FileError for an unreadable file and
// GoogleClientException for a failed exchange. Nothing is retried.
class DrivePublisher {
 public:
  DrivePublisher(std::shared_ptr<GoogleAuth> auth, GoogleSend send = defaultSend(),
                 GoogleEndpoints endpoints = googleEndpoints());

  // Uploads the file at `path` as `name` (type video/mp4) and shares it. The link is the
  // upload reply's "webViewLink", else the Drive viewer's page of the file.
  QCoro::Task<PublishedFile> publishVideo(std::string path, std::string name) const;

  // The sign-in that gives the uploads their tokens.
  const GoogleAuth& auth() const { return *auth_; }

 private:
  static GoogleSend defaultSend();

  std::shared_ptr<GoogleAuth> auth_;
  GoogleSend send_;
  GoogleEndpoints endpoints_;
};

}  // namespace services
