#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "base/errors.h"
#include "base/files.h"
#include "services/ai_test_support.h"
#include "services/drive_client.h"
#include "services/google_auth.h"
#include "services/google_http.h"
#include "services/google_test_support.h"
#include "services/mock_http_server.h"

namespace services {
namespace {

using namespace std::chrono_literals;
using testing_support::failureOf;
using testing_support::failureText;
using testing_support::isFailureOf;
using testing_support::millisecondsAfterNow;
using testing_support::MockHttpServer;
using testing_support::MockResponse;
using testing_support::runTask;

constexpr const char* kFileId = "1AbC_d-9";

// Bytes of every value, zeros included, so a body cut at a zero or re-encoded shows.
std::string videoBytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919 + i / 251) % 256);
  return bytes;
}

class DrivePublisherTest : public testing_support::GoogleTestBase {
 protected:
  void SetUp() override {
    GoogleTestBase::SetUp();
    writeTokenFile(R"({"access":"ya29.T","refresh":"1//R","expiry":)" +
                   std::to_string(millisecondsAfterNow(1h)) + "}");
    base::writeFileAtomically(videoPath(), videoBytes(300 * 1024 + 17));
  }

  std::filesystem::path videoPath() const { return folder() / "cut.mp4"; }

  GoogleEndpoints endpoints(const std::string& apiOrigin) const {
    GoogleEndpoints endpoints = GoogleEndpoints::builtIn();
    endpoints.tokenOrigin = "http://127.0.0.1:9";  // never asked: the stored token is valid
    endpoints.apiOrigin = apiOrigin;
    return endpoints;
  }

  DrivePublisher publisher(const std::string& apiOrigin, GoogleSend send = {}) {
    const auto auth = GoogleAuth::create(
        testConfig(), {.tokenFile = tokenFile(),
                       .endpoints = endpoints(apiOrigin),
                       .openBrowser = [](const std::string&) { ADD_FAILURE() << "sign-in"; },
                       .clock = &clock_});
    if (!send) {
      return DrivePublisher(auth, [](GoogleHttpRequest r) { return sendGoogleRequest(r); },
                            endpoints(apiOrigin));
    }
    return DrivePublisher(auth, std::move(send), endpoints(apiOrigin));
  }

  std::string sessionUrl() const {
    return api_.baseUrl() + "/upload/drive/v3/files?uploadType=resumable&upload_id=U1";
  }

  MockResponse sessionReply(std::string location) const {
    return {.status = 200, .body = "", .headers = {{"Location", std::move(location)}}};
  }

  MockHttpServer api_;
};

TEST_F(DrivePublisherTest, UploadsTheFileInASessionAndSharesIt) {
  api_.enqueue(sessionReply(sessionUrl()));
  api_.enqueue({.status = 201,
                .body = R"({"id":"1AbC_d-9","webViewLink":"https://drive.example/v/1AbC_d-9"})"});
  api_.enqueue({.status = 200, .body = R"({"id":"anyoneWithLink"})"});

  const PublishedFile published =
      runTask(publisher(api_.baseUrl()).publishVideo(videoPath().string(), "Demo \"cut\" é.mp4"));
  EXPECT_EQ(published, (PublishedFile{kFileId, "https://drive.example/v/1AbC_d-9"}));

  const auto requests = api_.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target,
            "/upload/drive/v3/files?uploadType=resumable&fields=id,webViewLink");
  EXPECT_EQ(requests[0].body, R"({"name":"Demo \"cut\" é.mp4","mimeType":"video/mp4"})");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json; charset=UTF-8");

  EXPECT_EQ(requests[1].method, "PUT");
  EXPECT_EQ(requests[1].target, "/upload/drive/v3/files?uploadType=resumable&upload_id=U1");
  EXPECT_EQ(requests[1].header("Content-Type"), "video/mp4");
  EXPECT_EQ(requests[1].header("Content-Length"), std::to_string(300 * 1024 + 17));
  EXPECT_TRUE(requests[1].body == base::readFile(videoPath())) << "the body differs from the file";

  EXPECT_EQ(requests[2].method, "POST");
  EXPECT_EQ(requests[2].target, "/drive/v3/files/1AbC_d-9/permissions");
  EXPECT_EQ(requests[2].body, R"({"role":"reader","type":"anyone"})");
  EXPECT_EQ(requests[2].header("Content-Type"), "application/json; charset=UTF-8");

  for (const auto& request : requests) EXPECT_EQ(request.header("Authorization"), "Bearer ya29.T");
}

TEST_F(DrivePublisherTest, UploadAcceptsOkAndCreatedAndFallsBackToTheViewerLink) {
  struct Case {
    MockResponse upload;
    std::string link;
  };
  const Case cases[] = {
      {{.status = 200, .body = R"({"id":"1AbC_d-9","webViewLink":"https://d/v"})"}, "https://d/v"},
      {{.status = 201, .body = R"({"id":"1AbC_d-9"})"},
       "https://drive.google.com/file/d/1AbC_d-9/view"},
      {{.status = 200, .body = R"({"id":"1AbC_d-9","webViewLink":null})"},
       "https://drive.google.com/file/d/1AbC_d-9/view"},
      {{.status = 201, .body = R"({"id":"1AbC_d-9","webViewLink":5})"},
       "https://drive.google.com/file/d/1AbC_d-9/view"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.upload.body);
    MockHttpServer api;
    api.enqueue(sessionReply(api.baseUrl() + "/upload/drive/v3/files?upload_id=U2"));
    api.enqueue(c.upload);
    api.enqueue({.status = 200, .body = "{}"});
    EXPECT_EQ(runTask(publisher(api.baseUrl()).publishVideo(videoPath().string(), "a.mp4")),
              (PublishedFile{kFileId, c.link}));
  }
}

// Each failure names its step; later steps are not attempted, and nothing but the API's own
// host gets the token.
TEST_F(DrivePublisherTest, FailuresStopAtTheirStep) {
  struct Case {
    const char* name;
    std::vector<MockResponse> replies;  // "<api>" in a location stands for the API's origin
    std::string failure;
    std::size_t requests;
  };
  const MockResponse created{.status = 201, .body = R"({"id":"1AbC_d-9"})"};
  const Case cases[] = {
      {"session refused",
       {{.status = 403, .body = "quota", .contentType = "text/plain"}},
       "Bad state: Drive upload could not start (403): quota",
       1},
      {"session created but not 200", {{.status = 201, .body = "{}"}},
       "Bad state: Drive upload could not start (201): {}", 1},
      {"no location", {{.status = 200, .body = "{}"}},
       "Bad state: Drive did not return an upload session.", 1},
      {"location on another host", {sessionReply("https://upload.example/drive?upload_id=U")},
       "Bad state: Drive returned an upload session at an unexpected address.", 1},
      {"location on another port", {sessionReply("http://127.0.0.1:9/upload?upload_id=U")},
       "Bad state: Drive returned an upload session at an unexpected address.", 1},
      {"location with another scheme", {sessionReply("<https>/upload?upload_id=U")},
       "Bad state: Drive returned an upload session at an unexpected address.", 1},
      {"location not a URL", {sessionReply("not a url")},
       "Bad state: Drive returned an upload session at an unexpected address.", 1},
      {"upload refused",
       {sessionReply("<api>/upload?upload_id=U"), {.status = 500, .body = "boom"}},
       "Bad state: Drive upload failed (500): boom", 2},
      {"upload reply without id",
       {sessionReply("<api>/upload?upload_id=U"), {.status = 200, .body = R"({"name":"a"})"}},
       "type 'Null' is not a subtype of type 'String' in type cast", 2},
      {"upload reply with a path for an id",
       {sessionReply("<api>/upload?upload_id=U"), {.status = 200, .body = R"({"id":"../x?y"})"}},
       "Bad state: Drive returned an unusable file id.", 2},
      {"permission refused",
       {sessionReply("<api>/upload?upload_id=U"), created,
        {.status = 403, .body = "denied", .contentType = "text/plain"}},
       "Bad state: Could not create the share link (403): denied", 3},
      {"permission created but not 200",
       {sessionReply("<api>/upload?upload_id=U"), created, {.status = 204, .body = ""}},
       "Bad state: Could not create the share link (204): ", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MockHttpServer api;
    for (MockResponse reply : c.replies) {
      for (auto& [name, value] : reply.headers) {
        if (value.rfind("<api>", 0) == 0) value.replace(0, 5, api.baseUrl());
        if (value.rfind("<https>", 0) == 0) {
          value.replace(0, 7, "https://127.0.0.1:" + std::to_string(api.port()));
        }
      }
      api.enqueue(reply);
    }
    EXPECT_EQ(failureText(failureOf(
                  publisher(api.baseUrl()).publishVideo(videoPath().string(), "a.mp4"))),
              c.failure);
    EXPECT_EQ(api.requests().size(), c.requests);
  }
}

TEST_F(DrivePublisherTest, MissingFileFailsAsAFileError) {
  api_.enqueue(sessionReply(sessionUrl()));
  const auto failure = failureOf(
      publisher(api_.baseUrl()).publishVideo((folder() / "gone.mp4").string(), "a.mp4"));
  EXPECT_TRUE(isFailureOf<base::FileError>(failure)) << failureText(failure);
  EXPECT_EQ(api_.requests().size(), 1u);
}

TEST_F(DrivePublisherTest, StalledReplyEndsAfterTheInactivityTimeOut) {
  api_.enqueue({.status = 200, .body = "{}", .stall = 30s});
  const auto quickSend = [](GoogleHttpRequest request) {
    return sendGoogleRequest(std::move(request), 300ms);
  };
  const auto failure =
      failureOf(publisher(api_.baseUrl(), quickSend).publishVideo(videoPath().string(), "a.mp4"));
  EXPECT_EQ(failureText(failure),
            "ClientException: No data moved for 300 ms, uri=" + api_.baseUrl() +
                "/upload/drive/v3/files?uploadType=resumable&fields=id,webViewLink");
}

TEST_F(DrivePublisherTest, TokenFailurePassesUnchangedBeforeAnyRequest) {
  writeTokenFile(R"({"access":null,"refresh":null,"expiry":0})");
  const auto auth = GoogleAuth::create(DriveConfig("/nonexistent", {"", ""}),
                                       {.tokenFile = tokenFile(), .clock = &clock_});
  const DrivePublisher drive(auth, [](GoogleHttpRequest r) { return sendGoogleRequest(r); },
                             endpoints(api_.baseUrl()));
  EXPECT_EQ(failureText(failureOf(drive.publishVideo(videoPath().string(), "a.mp4"))),
            "Bad state: Google sign-in needs a registered client id (BREVANTA_GOOGLE_CLIENT_ID).");
  EXPECT_TRUE(api_.requests().empty());
}

// The resident set size in bytes, and its peak since the last reset.
std::int64_t statusField(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name, 0) == 0) return std::stoll(line.substr(std::string(name).size())) * 1024;
  }
  return -1;
}

void resetPeakResidentSize() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A Drive API that counts the uploaded bytes as they arrive instead of keeping them, so
// only the client's memory shows. It may read at a slow link's pace.
// A pause after every `every` bytes read, but none in the last `quickTail` bytes.
struct UploadPacing {
  std::chrono::milliseconds pause{};
  std::size_t every = 0;
  std::size_t quickTail = 0;
};

class CountingUploadServer {
 public:
  explicit CountingUploadServer(UploadPacing pacing = {}) {
    server_.Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
      if (request.path == "/upload/drive/v3/files") {
        response.set_header("Location", baseUrl() + "/upload/drive/v3/files?upload_id=BIG");
      }
      response.set_content("{}", "application/json");
    });
    server_.Put(".*", [this, pacing](const httplib::Request& request,
                                     httplib::Response& response,
                                     const httplib::ContentReader& reader) {
      declaredLength = request.get_header_value("Content-Length");
      const std::size_t pacedBytes = std::stoull(declaredLength) - pacing.quickTail;
      std::size_t sincePause = 0;
      reader([this, pacing, pacedBytes, &sincePause](const char*, std::size_t length) {
        received += length;
        sincePause += length;
        if (pacing.every > 0 && sincePause >= pacing.every && received <= pacedBytes) {
          sincePause = 0;
          ++pauses;
          std::this_thread::sleep_for(pacing.pause);
        }
        return true;
      });
      response.status = 201;
      response.set_content(R"({"id":"big"})", "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~CountingUploadServer() {
    server_.stop();
    thread_.join();
  }

  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

  std::atomic<std::size_t> received{0};
  std::atomic<std::size_t> pauses{0};
  std::string declaredLength;  // written before the reply, read after it

 private:
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
};

TEST_F(DrivePublisherTest, LargeFileIsStreamedWithoutGrowingMemory) {
  constexpr std::int64_t kSize = 200LL * 1024 * 1024;
  const std::filesystem::path big = folder() / "big.mp4";
  {
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kSize), 0);
    ::close(fd);
  }
  const CountingUploadServer api;
  resetPeakResidentSize();
  const std::int64_t before = statusField("VmRSS:");
  const PublishedFile published =
      runTask(publisher(api.baseUrl()).publishVideo(big.string(), "big.mp4"));
  const std::int64_t peak = statusField("VmHWM:");

  EXPECT_EQ(published.id, "big");
  EXPECT_EQ(api.received.load(), static_cast<std::size_t>(kSize));
  EXPECT_EQ(api.declaredLength, std::to_string(kSize));
  ASSERT_GT(before, 0);
#ifndef __SANITIZE_ADDRESS__  // the sanitizer holds freed memory in quarantine, so it counts
  EXPECT_LT(peak - before, 50LL * 1024 * 1024) << "the upload held the file in memory";
#endif
}

// The time-out counts silence, not the whole exchange: an upload that takes several times
// the time-out but keeps moving completes.
TEST_F(DrivePublisherTest, SlowUploadThatKeepsMovingIsNotCutOff) {
  const std::filesystem::path file = folder() / "slow.mp4";
  base::writeFileAtomically(file, videoBytes(40 * 1024 * 1024));
  // Pausing seldom and long keeps the pace when a busy machine wakes the server late. The
  // client's last write leaves up to its send buffer (by default at most 4 MB) to be read in
  // silence, so the last 8 MB are read at once: only the paced part tests the time-out.
  const CountingUploadServer api({.pause = 15ms, .every = 256 * 1024, .quickTail = 8 << 20});
  const auto impatientSend = [](GoogleHttpRequest request) {
    return sendGoogleRequest(std::move(request), 800ms);
  };
  const PublishedFile published =
      runTask(publisher(api.baseUrl(), impatientSend).publishVideo(file.string(), "a.mp4"));
  EXPECT_EQ(published.id, "big");
  // The server's pauses alone outlast the time-out twice, so the upload really did.
  EXPECT_GT(api.pauses.load() * 15ms, 1600ms);
}

}  // namespace
}  // namespace services
