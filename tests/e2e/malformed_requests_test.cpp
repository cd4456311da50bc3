// Garbage on the control socket during a recording: every bad line is answered and the
// connection goes on, a request beyond the buffer limit ends only its own connection, and
// the recording is saved as usual afterwards.
#include <filesystem>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/json.h"
#include "e2e/brevanta_process.h"
#include "e2e/media_check.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using base::Json;
using testing::StartsWith;

constexpr std::size_t kBufferLimit = 65536;
const std::string kTooLarge = R"({"id":null,"ok":false,"error":"request too large"})";
const std::string kStatusRequest = R"({"id":"after","method":"status"})"
                                   "\n";

struct BadLine {
  const char* name;
  std::string bytes;       // sent as they are
  std::string replyStart;  // the reply line begins with this; it is the whole line when
  bool wholeLine;          // wholeLine is set
};

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(MalformedRequestsTest, BadLinesAndOversizedRequestsLeaveTheRecordingRunning) {
  auto brevanta = BrevantaProcess::start();
  ASSERT_EQ(brevanta->settledStatus()["phase"], "idle") << brevanta->output();
  ControlClient control = brevanta->connect();
  ASSERT_EQ(control.result("record.start",
                           {{"kind", "display"}, {"mic", true}, {"systemAudio", true}}),
            Json({{"recording", true}}));

  const BadLine lines[] = {
      {"no JSON", "this is not json\n", R"({"id":null,"ok":false,"error":"bad request: )", false},
      {"a list", "[1,2,3]\n", R"({"id":null,"ok":false,"error":"bad request: not an object"})",
       true},
      {"no method", R"({"id":"x"})" "\n",
       R"({"id":"x","ok":false,"error":"bad request: missing method"})", true},
      {"method no string", R"({"id":2,"method":7})" "\n",
       R"({"id":2,"ok":false,"error":"bad request: missing method"})", true},
      {"unknown method", R"({"id":5,"method":"record.explode"})" "\n",
       R"({"id":5,"ok":false,"error":"unknown method: record.explode"})", true},
      {"start while recording", R"({"id":6,"method":"record.start"})" "\n",
       R"({"id":6,"ok":false,"error":"Bad state: recorder is recording, need idle"})", true},
      {"params no object", R"({"id":7,"method":"status","params":[1]})" "\n",
       R"({"id":7,"ok":false,"error":")", false},
      {"ill-formed UTF-8", "{\"id\":\"\xff\xfe\",\"method\":\"nope\"}\n",
       "{\"id\":\"\xef\xbf\xbd\xef\xbf\xbd\",\"ok\":false,\"error\":\"unknown method: nope\"}", true},
      {"control bytes", std::string("\x00\x01\x02garbage\n", 11),
       R"({"id":null,"ok":false,"error":"bad request: )", false},
      {"cut-off object", R"({"id":8,"method":"status")" "\n",
       R"({"id":null,"ok":false,"error":"bad request: )", false},
      {"nested 20000 deep", nested(20000) + "\n", R"({"id":null,"ok":false,"error":"bad request: )",
       false},
      {"carriage return", R"({"id":9,"method":"status"})" "\r\n",
       R"({"id":9,"ok":true,"result":{"phase":"recording",)", false},
  };
  ControlClient abuse = brevanta->connect();
  for (const BadLine& line : lines) {
    SCOPED_TRACE(line.name);
    ASSERT_TRUE(abuse.send(line.bytes));
    const std::optional<std::string> reply = abuse.readLine();
    ASSERT_TRUE(reply.has_value()) << "the connection was closed";
    if (line.wholeLine) {
      EXPECT_EQ(*reply, line.replyStart);
    } else {
      EXPECT_THAT(*reply, StartsWith(line.replyStart));
    }
  }
  // Blank lines get no reply: the next reply is the following request's.
  ASSERT_TRUE(abuse.send("   \n\t\n\n" + kStatusRequest));
  EXPECT_THAT(abuse.readLine().value_or("closed"), StartsWith(R"({"id":"after","ok":true,)"));

  // Oversized requests: a long line without its end, and a well-formed request padded
  // beyond the limit. Each is refused once and its connection closed.
  const std::string oversized[] = {
      std::string(kBufferLimit + 1, 'x'),
      R"({"id":1,"method":"status","params":{"pad":")" + std::string(2 * kBufferLimit, 'a') +
          "\"}}\n",
  };
  for (const std::string& request : oversized) {
    ControlClient flood = brevanta->connect();
    flood.send(request);  // the server may close before it has taken everything
    EXPECT_EQ(flood.readLine(), kTooLarge);
    EXPECT_EQ(flood.readLine(), std::nullopt) << "closed after the refusal";
  }
  // Clients that leave in the middle of a line or without a word.
  {
    ControlClient leaving = brevanta->connect();
    leaving.send(R"({"id":1,"method":"rec)");
  }
  { ControlClient silent = brevanta->connect(); }

  // The other connections were never disturbed, and new ones are still taken.
  ASSERT_TRUE(abuse.send(kStatusRequest));
  EXPECT_THAT(abuse.readLine().value_or("closed"), StartsWith(R"({"id":"after","ok":true,)"));
  EXPECT_EQ(brevanta->connect().result("status")["phase"], "recording");
  brevanta->waitForRecordedTime(2000);

  const Json stopped = control.result("record.stop");
  ASSERT_TRUE(stopped["savedPath"].is_string()) << stopped.dump() << brevanta->output();
  const fs::path take = stopped["savedPath"].get<std::string>();
  const MediaReading media = readMedia(take);
  EXPECT_EQ(media.videoCodec, "h264");
  EXPECT_EQ(media.audioCodec, "aac");
  EXPECT_GE(media.durationMs, 1500);
  fs::path sidecar = take;
  sidecar.replace_extension(".quorvane.json");
  EXPECT_TRUE(base::fileExists(sidecar));
  EXPECT_EQ(brevanta->closeMainWindow(), 0) << brevanta->output();
}

}  // namespace
}  // namespace e2e
