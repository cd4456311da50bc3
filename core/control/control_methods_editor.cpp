/*
 * Builds the table of the editor methods: three render methods, "transcribe" and "assist". Each
 * handler checks its params, opens a fresh StoryboardStore on the sidecar of the named take and
 * loads it. It then runs one operation and turns a failure the store recorded into a StateError,
 * which the caller answers as an error. All handlers share one immutable EditorServices through a
 * shared_ptr captured by value. The three render methods share one coroutine and differ only in
 * the store member they call and the word used in failure text.
 */
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "core/control/control_messages.h"
#include "core/control/control_methods.h"
#include "core/editor/storyboard_store.h"
#include "core/model/sidecar_editor.h"

namespace core {

namespace {

using base::Json;
namespace messages = control_messages;

// What every editor request works with; shared by the handlers of one table.
struct EditorServices {
  std::shared_ptr<CaptureChannel> capture;
  AiClientFactory makeAiClient;
  std::shared_ptr<PlayerChannel> player;
};
using Services = std::shared_ptr<const EditorServices>;

// The project file of the take that "take" names (its media or its sidecar).
std::string sidecarPathOf(const Json& params) {
  // "take" must be a non-empty string with no NUL; anything else, including a missing key, is
  // refused with the same text.
  const auto take = params.find("take");
  // A NUL ends the path early for the system, so the rest of it would be ignored.
  if (take == params.end() || !take->is_string() ||
      take->get_ref<const std::string&>().empty() ||
      take->get_ref<const std::string&>().find('\0') != std::string::npos) {
    throw base::StateError(std::string(messages::kTakeRequired));
  }
  // A media path and a sidecar path both map to the sidecar; the existence check refuses a missing
  // project before any store is created, naming the derived path.
  std::string sidecarPath = SidecarEditor::sidecarPathFor(take->get_ref<const std::string&>());
  if (!base::fileExists(sidecarPath)) throw base::StateError(messages::noSidecarAt(sidecarPath));
  return sidecarPath;
}

// A fresh store on the take that "take" names, loaded.
QCoro::Task<std::shared_ptr<StoryboardStore>> openTake(Services services, Json params) {
  // sidecarPathOf may throw here, inside the coroutine; the exception reaches the awaiting handler
  // and the request is answered as that failure.
  auto store = StoryboardStore::create(services->capture, sidecarPathOf(params), services->player);
  co_await store->load();
  co_return store;
}

// The text of the store's error for a failed-text.
std::string storeMessage(const StoryboardStore& store) {
  // A store that failed without keeping an error still gives a message, e.g. "preview failed:
  // unknown error".
  return store.error() ? store.error()->toString() : std::string(messages::kUnknownError);
}

[[noreturn]] void failWith(std::string_view word, const StoryboardStore& store) {
  throw base::StateError(messages::operationFailed(word, storeMessage(store)));
}

using Render = QCoro::Task<std::optional<std::string>> (StoryboardStore::*)();

// The arguments are taken by value so that they live in the coroutine frame across its
// suspensions.
QCoro::Task<Json> render(Services services, Json params, Render operation,
                         std::string_view word) {
  auto store = co_await openTake(services, params);
  // The member returns the written path, or nothing on failure; nothing becomes "<word> failed:
  // <store message>".
  const std::optional<std::string> path = co_await ((*store).*operation)();
  if (!path) failWith(word, *store);
  co_return Json{{"path", *path}};
}

QCoro::Task<Json> transcribe(Services services, Json params) {
  auto store = co_await openTake(services, params);
  co_await store->transcribe();
  // transcribe returns nothing, so failure is seen only through the store's error afterwards;
  // success reports just the number of cues.
  if (store->error()) failWith("transcribe", *store);
  co_return Json{{"cues", static_cast<std::int64_t>(store->sidecar().cues.size())}};
}

QCoro::Task<Json> assist(Services services, Json params) {
  // The key is checked before the take is looked at.
  const auto key = params.find("key");
  // The key is checked first, so a request missing both key and take is refused for the key; an
  // empty string counts as missing.
  if (key == params.end() || !key->is_string() || key->get_ref<const std::string&>().empty()) {
    throw base::StateError(std::string(messages::kKeyRequired));
  }
  auto store = co_await openTake(services, params);
  // The factory's result, which may be empty, is passed on as it is.
  co_await store->aiAssist(services->makeAiClient(key->get_ref<const std::string&>()));
  if (store->error()) failWith("assist", *store);
  const Sidecar& take = store->sidecar();
  Json result = Json::object();
  // "title" is JSON null when the take has no AI title; the chapters are reported only as a count.
  result["title"] = take.aiTitle ? Json(*take.aiTitle) : Json();
  result["chapters"] = static_cast<std::int64_t>(take.chapters.size());
  co_return result;
}

ControlHandler renderHandler(Services services, Render operation, std::string_view word) {
  // `word` is a string_view; every caller in editorHandlers passes a string literal, which
  // outlives the handler.
  return [services, operation, word](Json params) {
    return render(services, std::move(params), operation, word);
  };
}

}  // namespace

ControlHandlers editorHandlers(std::shared_ptr<CaptureChannel> capture,
                               AiClientFactory makeAiClient,
                               std::shared_ptr<PlayerChannel> player) {
  // One EditorServices object is shared by all five handlers.
  auto services = std::make_shared<const EditorServices>(
      EditorServices{std::move(capture), std::move(makeAiClient), std::move(player)});
  ControlHandlers table;
  table.set("export.file", renderHandler(services, &StoryboardStore::exportFile, "export"));
  table.set("export.share",
            renderHandler(services, &StoryboardStore::exportShareFolder, "share export"));
  table.set("export.preview", renderHandler(services, &StoryboardStore::previewCut, "preview"));
  table.set("transcribe",
            [services](Json params) { return transcribe(services, std::move(params)); });
  table.set("assist", [services](Json params) { return assist(services, std::move(params)); });
  return table;
}

}  // namespace core
