/*
 * Runs the editor's control methods (the exports, transcribe and assist) through answerControlLine
 * against a take the StoreTest fixture writes before every test, with the capture host stubbed. A
 * test starts a request with send, answers the host call it expects through captureHost, then runs
 * the task to its reply with finish and compares it byte for byte. The AI client factory given to
 * the table records each key it receives, so a test can show whether assist got as far as asking
 * for a client.
 */
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/json.h"
#include "core/control/control_line.h"
#include "core/control/control_methods.h"
#include "core/model/sidecar_editor.h"
#include "services/ai/ai_client.h"
#include "support/run_task.h"
#include "tests/core/editor/storyboard_store_fixture.h"

namespace {

using base::Json;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using testing_support::runTask;
using testing_support::takeOf;

// The model's end: answers every request with `reply` at once.
class CannedModel final : public services::AiTransport {
 public:
  // Stands in for the model: every request is answered with `reply_` and an end-of-turn stop,
  // without waiting on anything.
  explicit CannedModel(std::string reply) : reply_(std::move(reply)) {}
  QCoro::Task<services::AiResponse> send(services::AiRequest) const override {
    co_return services::AiResponse{.text = reply_, .stop = services::AiStop::endTurn};
  }

 private:
  std::string reply_;
};

class ControlEditorMethodsTest : public testing_support::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    writeTake(takeOf({{0, 4000}, {10000, 20000}}));
  }

  // The table is built from the fixture's capture, the given client factory and a player over the
  // app messenger; a test that needs another factory rebuilds `table` with this.
  std::shared_ptr<const core::ControlHandlers> makeTable(core::AiClientFactory factory) {
    return std::make_shared<const core::ControlHandlers>(core::editorHandlers(
        capture, std::move(factory), std::make_shared<core::MethodChannelPlayer>(*messengers.app)));
  }

  // Every request carries id 1, which is why refused() and result() hard-code that id. The task is
  // returned so the test can answer host calls before finishing it.
  QCoro::Task<std::optional<std::string>> send(std::string method, Json params) {
    Json request = {{"id", 1}, {"method", std::move(method)}, {"params", std::move(params)}};
    return core::answerControlLine(base::writeJson(request, base::JsonStyle::compact), table);
  }
  // A missing reply turns into the text "no reply", so the comparison fails with a readable value
  // instead of an empty optional.
  std::string finish(QCoro::Task<std::optional<std::string>> task) {
    return runTask(std::move(task)).value_or("no reply");
  }
  std::string ask(std::string method, Json params) { return finish(send(std::move(method), std::move(params))); }

  // The message goes through writeJson, so it is escaped exactly as the reply would escape it.
  static std::string refused(const std::string& error) {
    return R"({"id":1,"ok":false,"error":)" + base::writeJson(error, base::JsonStyle::compact) + "}\n";
  }
  static std::string result(const std::string& json) {
    return R"({"id":1,"ok":true,"result":)" + json + "}\n";
  }

  std::string mediaPath() const { return folder() + "/Take.mp4"; }

  // Each key the default factory was asked for, in the order asked.
  std::vector<std::string> keysAsked;
  // The default factory passes the key to aiClientOrNull and logs it; a key of spaces yields no
  // client, as the assist test shows.
  std::shared_ptr<const core::ControlHandlers> table =
      makeTable([this](std::string_view key) {
        keysAsked.emplace_back(key);
        return services::aiClientOrNull(key);
      });
};

// entries() keeps the order in which the handlers were added, and the test pins that order.
TEST_F(ControlEditorMethodsTest, TheTableInItsOrder) {
  std::vector<std::string> names;
  for (const auto& entry : table->entries()) names.push_back(entry.first);
  EXPECT_THAT(names, testing::ElementsAre("export.file", "export.share", "export.preview",
                                          "transcribe", "assist"));
}

// Every method refuses a take that is null, empty, not a string or a list, as well as a path
// carrying a NUL, before any host call. A well-formed path whose sidecar does not exist is refused
// with the sidecar path.
TEST_F(ControlEditorMethodsTest, EveryMethodNeedsATakeWithASidecar) {
  const std::string missing = folder() + "/Other.quorvane.json";
  for (const char* method : {"export.file", "export.share", "export.preview", "transcribe", "assist"}) {
    SCOPED_TRACE(method);
    // A NUL would cut the path short for the system: here it would name the real take.
    const Json cutShort(sidecarPath() + std::string(1, '\0') + ".mp4");
    for (const Json& take : {Json(), Json(""), Json(5), Json::array({mediaPath()}), cutShort}) {
      EXPECT_EQ(ask(method, {{"take", take}, {"key", "k"}}),
                refused("Bad state: params.take must be a media or sidecar path"));
    }
    // A media path and a sidecar path with the same stem name the same missing file, so the media
    // path is mapped to its sidecar first.
    for (const std::string& take : {folder() + "/Other.mp4", missing}) {
      EXPECT_EQ(ask(method, {{"take", take}, {"key", "k"}}), refused("Bad state: no sidecar at " + missing));
    }
  }
  // An empty host log shows that none of these refusals reached the host.
  EXPECT_TRUE(captureHost.log().empty());
}

// The export's output goes next to the media with " — cut" added to the stem, so Take.mp4 becomes
// "Take — cut.mp4". The reply's path is the value the host returns, and the store records a
// hand-off of kind "file".
TEST_F(ControlEditorMethodsTest, ExportsRenderTheCutOfTheTakeTheMediaPathNames) {
  auto task = send("export.file", {{"take", mediaPath()}});
  auto call = captureHost.expectCall("export");
  ASSERT_TRUE(call);
  const Value* outPath = call->arguments.asMap()->find("outPath");
  ASSERT_TRUE(outPath && outPath->asString());
  EXPECT_EQ(*outPath->asString(), folder() + "/Take \u2014 cut.mp4");
  EXPECT_EQ(*call->arguments.asMap()->find("path"), Value(mediaPath()));
  // The host answers with the path it was given, and the reply must carry that same path back.
  call->result.success(*outPath);
  EXPECT_EQ(finish(std::move(task)), result(R"({"path":")" + *outPath->asString() + "\"}"));
  // The store of the request saved its hand-off record.
  EXPECT_THAT(fileText(), testing::HasSubstr(R"("kind": "file")"));
}

// Each export names its own failure word in front of the host's error, which is shown as
// PlatformException(code, message, null, null). All three methods go through the host's "export"
// call.
TEST_F(ControlEditorMethodsTest, AFailedRenderIsRefusedWithTheStoresMessage) {
  const std::pair<const char*, const char*> methods[] = {
      {"export.file", "export"}, {"export.share", "share export"}, {"export.preview", "preview"}};
  for (const auto& [method, word] : methods) {
    auto task = send(method, {{"take", sidecarPath()}});
    if (auto call = captureHost.expectCall("export")) call->result.error("export_failed", "disk full");
    EXPECT_EQ(finish(std::move(task)),
              refused(std::string("Bad state: ") + word +
                      " failed: PlatformException(export_failed, disk full, null, null)"));
  }
}

// Transcription asks for speech permission first. On success the reply gives the number of cues,
// here 2, and the same cues are written into the sidecar. When permission is refused the reply
// says so and no cues are reported.
TEST_F(ControlEditorMethodsTest, TranscribeCountsTheCues) {
  captureHost.replyAlways("requestSpeechPermission", Value(true));
  auto task = send("transcribe", {{"take", mediaPath()}});
  if (auto call = captureHost.expectCall("transcribe")) {
    call->result.success(Value(ValueList{
        Value(ValueMap{{"startMs", 100}, {"endMs", 400}, {"text", "Hello."}}),
        Value(ValueMap{{"startMs", 12000}, {"endMs", 12500}, {"text", "Again."}})}));
  }
  EXPECT_EQ(finish(std::move(task)), result(R"({"cues":2})"));
  EXPECT_EQ(core::SidecarEditor::read(sidecarPath()).cues.size(), 2u);

  captureHost.replyAlways("requestSpeechPermission", Value(false));
  EXPECT_EQ(ask("transcribe", {{"take", mediaPath()}}),
            refused("Bad state: transcribe failed: Exception: Speech recognition permission not granted."));
}

// A key that is missing, empty or not a string is refused before the take is looked at, even when
// the take is also bad, and the factory is never called. A key of spaces passes that check but the
// factory returns no client, so the failure carries the store's code name aiKeyMissing.
TEST_F(ControlEditorMethodsTest, AssistChecksItsKeyBeforeItsTake) {
  for (const Json& params : {Json::object(), Json{{"take", "/nowhere.mp4"}, {"key", ""}},
                             Json{{"take", 3}, {"key", 3}}}) {
    EXPECT_EQ(ask("assist", params), refused("Bad state: params.key required (set BREVANTA_AI_KEY)"));
  }
  EXPECT_TRUE(keysAsked.empty());
  // A key of spaces makes no client: the store's fixed message, by its code's name.
  EXPECT_EQ(ask("assist", {{"take", mediaPath()}, {"key", "   "}}),
            refused("Bad state: assist failed: aiKeyMissing"));
  EXPECT_EQ(keysAsked, std::vector<std::string>{"   "});
}

// A take without cues fails with transcribeFirst. Once the sidecar holds one cue, the reply gives
// the model's title and the number of its chapters (two here), leaves out the summary, and saves
// the title into the sidecar.
TEST_F(ControlEditorMethodsTest, AssistStoresTheModelsTitleAndChapters) {
  auto model = std::make_shared<CannedModel>(
      R"({"title":"Demo","summary":"Two parts.","chapters":[{"atSeconds":0,"title":"Start"},{"atSeconds":5,"title":"More"}]})");
  // This factory ignores the key and builds a client over the canned model; its int-taking hook
  // completes at once so nothing waits.
  table = makeTable([model](std::string_view) {
    return std::optional(services::AiClient(model, "m", 4096, 0, [](int) -> QCoro::Task<void> { co_return; }));
  });
  EXPECT_EQ(ask("assist", {{"take", mediaPath()}, {"key", "k"}}),
            refused("Bad state: assist failed: transcribeFirst"));

  core::Sidecar take = takeOf({{0, 4000}, {10000, 20000}});
  take.cues = {core::TranscriptCue{"seg_01", 100, 900, "Hello there."}};
  writeTake(take);
  EXPECT_EQ(ask("assist", {{"take", sidecarPath()}, {"key", "k"}}),
            result(R"({"title":"Demo","chapters":2})"));
  EXPECT_EQ(core::SidecarEditor::read(sidecarPath()).aiTitle, "Demo");
}

}  // namespace
