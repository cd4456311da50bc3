/*
 * Tests the store's AI assist. The store sends the cut's transcript, timed as the cut plays, to a
 * fake model. It then stores the reply's title, summary and chapters in the take's file. FakeModel
 * is the transport behind a real AiClient, so each test sets its answer or failure before opening
 * the store, then reads back the request the model got and the saved file. The one-millisecond
 * wait inside the fake keeps the store busy until runTask drives the task, which lets tests check
 * aiBusy and edit the cut while the request is out.
 */
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include "core/editor/storyboard_store.h"
#include "core/model/sidecar_editor.h"
#include "services/ai/ai_client.h"
#include "services/ai/ai_errors.h"
#include "support/run_task.h"
#include "tests/core/editor/storyboard_store_fixture.h"
#include "tests/core/fake_clock.h"

namespace {

using core::Chapter;
using core::StoryboardStore;
using core::TranscriptCue;
using core::UserMessage;
using core::UserMessageCode;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;
using testing_support::runTask;
using testing_support::takeOf;

// The model's end of the client: records what it is asked and answers after a moment, so
// the store is seen busy in between.
class FakeModel final : public services::AiTransport {
 public:
  // Records each request before the wait, so a test can see what was sent even when the case then
  // fails; a set failure wins over the answer.
  QCoro::Task<services::AiResponse> send(services::AiRequest request) const override {
    requests.push_back(std::move(request));
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    if (failure) std::rethrow_exception(failure);
    co_return response;
  }

  void answer(std::string text) {
    response = services::AiResponse{.text = std::move(text), .stop = services::AiStop::endTurn};
  }

  // Mutable because send is const; it grows by one on each call.
  mutable std::vector<services::AiRequest> requests;
  services::AiResponse response;
  std::exception_ptr failure;
};

class StoryboardAssistTest : public testing_support::StoreTest {
 protected:
  // A 14-second cut that plays seg_02 [10000, 20000) before seg_01 [0, 4000); seg_03 is
  // deleted. Each segment has one cue.
  void SetUp() override {
    StoreTest::SetUp();
    core::Sidecar take = takeOf({{0, 4000}, {10000, 20000}, {30000, 40000}});
    // seg_03's cue lies in this deleted segment, so it must not reach the transcript.
    take.segments[2].state = core::kStateDeleted;
    take.order = {"seg_02", "seg_01"};
    take.cues = {TranscriptCue{"seg_01", 250, 900, "First words."},
                 TranscriptCue{"seg_02", 10250, 11000, "Welcome back."},
                 TranscriptCue{"seg_03", 31000, 32000, "Cut away."}};
    writeTake(take);
  }

  std::shared_ptr<StoryboardStore> open() {
    auto store = StoreTest::open();
    // The fixed clock is what makes the generatedAt stamp in the file predictable.
    store->useClock(clock);
    return store;
  }

  services::AiClient client() const {
    // The last argument is a coroutine that returns at once, so any wait the client asks for takes
    // no time.
    return services::AiClient(model, "m", 4096, 2, [](int) -> QCoro::Task<void> { co_return; });
  }

  // The 11123 ms past the minute is what shows up as 11.123 seconds in generatedAt.
  testing_support::FakeClock clock{std::chrono::sys_days{std::chrono::December / 12 / 2026} +
                                   std::chrono::hours(18) + std::chrono::minutes(31) +
                                   std::chrono::milliseconds(11123)};
  std::shared_ptr<FakeModel> model = std::make_shared<FakeModel>();
};

TEST_F(StoryboardAssistTest, SendsTheTimedTranscriptAndStoresTitleSummaryAndChapters) {
  // The reply comes inside a json code fence, with padded titles; the store strips the fence and
  // trims each title.
  model->answer(
      "```json\n"
      R"({"title": "  Editing a take ", "summary": "Cuts and titles.", "chapters": [)"
      R"({"atSeconds": 0, "title": "Welcome"}, {"atSeconds": 12.3456, "title": " Details "},)"
      R"({"atSeconds": 14, "title": "At the end"}, {"atSeconds": 20, "title": "Past it"}]})"
      "\n```");
  auto store = open();
  auto task = store->aiAssist(client());
  // aiAssist has handed back a task that is parked in the model's wait, so the store already
  // reports busy.
  EXPECT_TRUE(store->aiBusy());
  runTask(std::move(task));

  ASSERT_EQ(model->requests.size(), 1u);
  // seg_02 plays first, so its cue at source 10250 ms falls 250 ms into the cut, shown as 0.3s;
  // seg_01's cue at 250 ms comes after seg_02's 10 s, giving 10.3s.
  EXPECT_EQ(model->requests[0].messages.at(0).content,
            "Transcript of a 14-second screen recording (timestamps are seconds from the "
            "start):\n\n[0.3s] Welcome back.\n[10.3s] First words.");
  EXPECT_EQ(store->error(), std::nullopt);
  EXPECT_FALSE(store->aiBusy());
  // Storing the AI result adds no undo step.
  EXPECT_FALSE(store->canUndo());

  const core::Sidecar saved = core::SidecarEditor::read(sidecarPath());
  EXPECT_EQ(saved.aiTitle, "Editing a take");
  // 12.3456 s becomes 12346 ms; the chapters at 14 s and 20 s are dropped because they do not
  // start before the end of the 14-second cut.
  EXPECT_THAT(saved.chapters, ElementsAre(Chapter{0, "Welcome"}, Chapter{12346, "Details"}));
  EXPECT_THAT(fileText(), HasSubstr(R"(
  "aiSummary": {
    "summary": "Cuts and titles.",
    "provider": "byo-claude",
    "generatedAt": "2026-12-12T18:31:11.123Z"
  }
})"));
}

TEST_F(StoryboardAssistTest, AReplyWithOnlyASummaryKeepsTitleAndChapters) {
  core::Sidecar take = core::SidecarEditor::read(sidecarPath());
  take.aiTitle = "Earlier title";
  take.chapters = {Chapter{0, "Earlier chapter"}};
  take.extra["aiSummary"] = {{"summary", "Earlier."}, {"provider", "byo-claude"}};
  // A key after aiSummary, so the file shows whether the summary keeps its place.
  take.extra["look"] = {{"ground", 1}};
  writeTake(take);
  // A null title and an empty chapter list leave the stored ones alone, while the empty summary
  // string is still written.
  model->answer(R"({"title": null, "summary": "", "chapters": []})");
  auto store = open();
  runTask(store->aiAssist(client()));

  EXPECT_EQ(store->error(), std::nullopt);
  const core::Sidecar saved = core::SidecarEditor::read(sidecarPath());
  EXPECT_EQ(saved.aiTitle, "Earlier title");
  EXPECT_THAT(saved.chapters, ElementsAre(Chapter{0, "Earlier chapter"}));
  // Replaced where it stood.
  EXPECT_THAT(fileText(), HasSubstr(R"(
  "aiSummary": {
    "summary": "",
    "provider": "byo-claude",
    "generatedAt": "2026-12-12T18:31:11.123Z"
  },
  "look": {)"));
}

TEST_F(StoryboardAssistTest, ChaptersMustFitTheCutAsItIsWhenTheReplyArrives) {
  model->answer(R"({"chapters": [{"atSeconds": 0, "title": "A"},
                                 {"atSeconds": 8.9, "title": "B"},
                                 {"atSeconds": 9, "title": "C"},
                                 {"atSeconds": 12, "title": "D"}]})");
  auto store = open();
  auto task = store->aiAssist(client());
  store->snipOutputRange(0, 5000);  // 14 s become 9 s while the model answers
  runTask(std::move(task));
  // With the cut now 9 s long, B at 8.9 s stays, while C at exactly 9 s and D at 12 s fall outside
  // it.
  EXPECT_THAT(store->sidecar().chapters, ElementsAre(Chapter{0, "A"}, Chapter{8900, "B"}));
  // The edit stays one step of its own.
  EXPECT_EQ(store->undoDepth(), 1u);
}

TEST_F(StoryboardAssistTest, WithoutAKeyOrATranscriptNothingIsSent) {
  auto store = open();
  int notified = 0;
  store->addListener([&] { ++notified; });
  // No client at all reports a missing key and notifies once, since there is nothing to wait for.
  runTask(store->aiAssist(std::nullopt));
  EXPECT_EQ(store->error(), UserMessage(UserMessageCode::aiKeyMissing));
  EXPECT_EQ(notified, 1);

  core::Sidecar take = core::SidecarEditor::read(sidecarPath());
  take.cues.clear();
  writeTake(take);
  auto untranscribed = open();
  // A take with no cues fails before any request; the empty requests list covers both stores.
  runTask(untranscribed->aiAssist(client()));
  EXPECT_EQ(untranscribed->error(), UserMessage(UserMessageCode::transcribeFirst));
  EXPECT_FALSE(untranscribed->aiBusy());
  EXPECT_THAT(model->requests, IsEmpty());
}

TEST_F(StoryboardAssistTest, FailuresAreShownAndChangeNothing) {
  struct Case {
    std::function<void(FakeModel&)> arrange;
    std::string text;  // the error text, or its start for the JSON decoder's own
  };
  const std::vector<Case> cases = {
      {[](FakeModel& m) { m.answer(R"(Sure! {"title": "x"})"); }, "FormatException: "},
      {[](FakeModel& m) { m.answer(R"({"title": "   "})"); },
       "Exception: AI reply had no usable title, summary, or chapters — try again."},
      {[](FakeModel& m) { m.answer(R"({"title": ["x"]})"); },
       "type 'List<dynamic>' is not a subtype of type 'String?' in type cast"},
      {[](FakeModel& m) {
         // An error from the transport itself rather than from the reply's content.
         m.failure = std::make_exception_ptr(
             services::AiException(400, "invalid_request_error", "Bad request."));
       },
       "AiException(400 invalid_request_error): Bad request."},
      {[](FakeModel& m) {
         // A refusal carries no text, only its category, which the error names.
         m.response =
             services::AiResponse{.stop = services::AiStop::refusal, .refusalCategory = "cyber"};
       },
       "AiRefusedException(cyber)"},
  };
  // Taken once, since every case must leave the file exactly as it was.
  const std::string before = fileText();
  for (const Case& c : cases) {
    *model = FakeModel();
    c.arrange(*model);
    auto store = open();
    int notified = 0;
    store->addListener([&] { ++notified; });
    runTask(store->aiAssist(client()));
    ASSERT_TRUE(store->error().has_value()) << c.text;
    EXPECT_THAT(store->error()->toString(), StartsWith(c.text));
    EXPECT_FALSE(store->aiBusy());
    EXPECT_EQ(notified, 2) << c.text;  // busy, then done
    EXPECT_EQ(fileText(), before);
  }
}

}  // namespace
