/*
 * Turns one request line into one of three outcomes: nothing for a blank line, a finished reply
 * line, or a call that names a handler, the request's id and its params. interpretControlLine runs
 * without suspending and settles every case that needs no handler, checking in a fixed order:
 * UTF-8 repair, blank, JSON parse, object, method, "schema", table lookup, then params. The reply
 * builders here are shared by the immediate replies and by the asynchronous answering of calls.
 * The schema catalogue and the two fixed refusal lines are each built once and then reused.
 */
#include "core/control/control_line.h"

#include <exception>
#include <utility>

#include "base/errors.h"
#include "base/json_fields.h"
#include "base/strings.h"
#include "core/control/control_request_id.h"

namespace core {

namespace {

using base::Json;

// Every malformed-request refusal starts with this, e.g. a request without "method" is answered
// "bad request: missing method".
constexpr std::string_view kBadRequest = "bad request: ";
// The parser's failure text starts with this kind; readerMessage strips it, so "FormatException:
// x" becomes "bad request: x".
constexpr std::string_view kFormatPrefix = "FormatException: ";

// The id is spliced in as the request wrote it; the rest is written from values.
std::string encodeReply(std::string_view id, bool ok, const Json& payload) {
  // The key order id, ok, result or error comes from this concatenation, not from the JSON writer.
  // For example, id text 7 with result {"a":1} gives {"id":7,"ok":true,"result":{"a":1}} and a
  // line feed.
  std::string line = "{\"id\":";
  line += id;
  line += ok ? ",\"ok\":true,\"result\":" : ",\"ok\":false,\"error\":";
  line += base::writeJson(payload, base::JsonStyle::compact);
  line += "}\n";
  return line;
}

ImmediateReply refuse(std::string_view id, std::string_view error) {
  return ImmediateReply{failureReply(id, error)};
}

ImmediateReply badRequest(std::string_view id, std::string_view message) {
  return refuse(id, std::string(kBadRequest) + std::string(message));
}

// The reader's own message, without the kind that its failure's text starts with.
std::string readerMessage(const std::string& text) {
  return text.starts_with(kFormatPrefix) ? text.substr(kFormatPrefix.size()) : text;
}

}  // namespace

const Json& controlSchema() {
  // The immediately invoked lambda runs once, on the first call; later calls return the same
  // object.
  static const Json schema = [] {
    Json methods = Json::object();
    methods["status"] = "Recorder state: {phase, elapsedMs, lastSavedPath, selectedSource}";
    methods["sources.list"] = "Capturable displays/windows: [{kind, id, label}] (refreshes first)";
    methods["record.start"] =
        "Begin recording. params: {kind: \"display\"|\"window\", title: substring match for "
        "windows, mic: bool, systemAudio: bool, camera: bool, annotate: bool, cleanDesktop: "
        "bool, micDevice: string, region: {x,y,w,h}} \u2014 all optional; defaults to current "
        "selection";
    methods["record.stop"] = "Stop and save the current take. -> {savedPath}";
    methods["record.pause"] = "Toggle pause/resume. -> {paused}";
    methods["record.scrapLast"] = "Drop the last ~10s of the current take";
    methods["takes.list"] = "Saved takes, newest first: [{path, bytes, modifiedMs}]";
    methods["export.file"] =
        "Render the cut next to the source. params: {take: media or sidecar path} -> {path}";
    methods["export.share"] =
        "Render the cut + self-contained player page into a share folder. params: {take} -> "
        "{path}";
    methods["export.preview"] = "Render the cut to a temp preview file. params: {take} -> {path}";
    methods["transcribe"] = "On-device captions into the sidecar. params: {take} -> {cues}";
    methods["assist"] =
        "AI title/chapters over the transcript. params: {take, key} (key from your env; travels "
        "only over this local socket) -> {title, chapters}";
    methods["schema"] = "This catalog";
    Json catalogue = Json::object();
    catalogue["protocol"] =
        "unix socket, line-delimited JSON {id, method, params} -> {id, ok, result|error}";
    catalogue["methods"] = std::move(methods);
    return catalogue;
  }();
  return schema;
}

ControlLineOutcome interpretControlLine(std::string_view bytes, const ControlHandlers& handlers) {
  try {
    // Repairing the UTF-8 first means the blank check, the parser and the id extraction all see
    // the same text.
    const std::string text = base::sanitizeUtf8(bytes);
    if (base::isWhitespaceOnly(text)) return BlankLine{};

    Json request;
    try {
      request = base::parseJson(text);
    } catch (const std::exception& failure) {
      // A line that does not parse has no id to echo, so the null id is used; the same holds for a
      // non-object below.
      return badRequest(kNullRequestId, readerMessage(failure.what()));
    }
    if (!request.is_object()) return badRequest(kNullRequestId, "not an object");

    // The id is taken from the raw text as well as the parsed request, so the reply can repeat it
    // as the request wrote it.
    std::string id = requestIdText(text, request);
    const auto method = request.find("method");
    if (method == request.end() || !method->is_string()) return badRequest(id, "missing method");
    const std::string& name = method->get_ref<const std::string&>();
    // "schema" is answered before the table is consulted, so a handler registered under that name
    // is never reached.
    if (name == kSchemaMethod) return ImmediateReply{successReply(id, controlSchema())};

    const ControlHandler* handler = handlers.find(name);
    if (handler == nullptr) return refuse(id, "unknown method: " + name);

    // An absent "params" and an explicit null both become an empty object; an array, string or
    // number is refused with the cast failure text.
    Json params = request.contains("params") ? std::move(request["params"]) : Json();
    if (params.is_null()) params = Json::object();
    if (!params.is_object()) {
      return refuse(id, base::json_fields::castFailureText(params, "Map<String, dynamic>?"));
    }
    // The handler pointer points into `handlers`, so the table must outlive the call;
    // answerControlLine holds it by shared_ptr for that.
    return ControlCall{std::move(id), handler, std::move(params)};
  } catch (...) {
    // Only memory can run out here; the line is still answered.
    return refuse(kNullRequestId, base::describeCurrentFailure());
  }
}

std::string successReply(std::string_view id, const Json& result) {
  try {
    return encodeReply(id, true, result);
  } catch (...) {
    // Only a failure of encoding the result lands here; the request is still answered, as a
    // failure with that text.
    return failureReply(id, base::describeCurrentFailure());
  }
}

std::string failureReply(std::string_view id, std::string_view error) {
  return encodeReply(id, false, Json(std::string(error)));
}

const std::string& tooLargeReply() {
  // Built once and shared by every connection that is refused.
  static const std::string line = failureReply(kNullRequestId, "request too large");
  return line;
}

const std::string& tooManyConnectionsReply() {
  static const std::string line = failureReply(kNullRequestId, "too many connections");
  return line;
}

}  // namespace core
