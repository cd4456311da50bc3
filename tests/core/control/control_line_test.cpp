/*
 * Checks the exact replies that answerControlLine gives to single request lines, using a small
 * handler table whose methods either echo their params or throw each kind of error the handlers
 * can raise. Each case runs the coroutine to its end with runTask and compares the optional
 * result. A present result is the whole reply including its line feed, and an empty one means no
 * reply is due. The cases cover ids of each JSON kind, malformed requests, handler failures,
 * syntax errors, blank lines, nesting depth and the fixed too-large reply.
 */
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/json.h"
#include "core/control/control_line.h"
#include "support/run_task.h"

namespace {

using base::Json;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using testing_support::runTask;

// The catalogue as clients read it, byte for byte.
const std::string kSchema =
    R"json({"protocol":"unix socket, line-delimited JSON {id, method, params} -> {id, ok, result|error}",)json"
    R"json("methods":{"status":"Recorder state: {phase, elapsedMs, lastSavedPath, selectedSource}",)json"
    R"json("sources.list":"Capturable displays/windows: [{kind, id, label}] (refreshes first)",)json"
    R"json("record.start":"Begin recording. params: {kind: \"display\"|\"window\", title: substring match for windows,)json"
    R"json( mic: bool, systemAudio: bool, camera: bool, annotate: bool, cleanDesktop: bool,)json"
    R"json( micDevice: string, region: {x,y,w,h}} — all optional; defaults to current selection",)json"
    R"json("record.stop":"Stop and save the current take. -> {savedPath}","record.pause":"Toggle pause/resume. -> {paused}",)json"
    R"json("record.scrapLast":"Drop the last ~10s of the current take","takes.list":"Saved takes,)json"
    R"json( newest first: [{path, bytes, modifiedMs}]","export.file":"Render the cut next to the source. params: {take: media or sidecar path} -> {path}",)json"
    R"json("export.share":"Render the cut + self-contained player page into a share folder. params: {take} -> {path}",)json"
    R"json("export.preview":"Render the cut to a temp preview file. params: {take} -> {path}",)json"
    R"json("transcribe":"On-device captions into the sidecar. params: {take} -> {cues}","assist":"AI title/chapters over the transcript. params: {take,)json"
    R"json( key} (key from your env; travels only over this local socket) -> {title, chapters}",)json"
    R"json("schema":"This catalog"}})json";

// A table whose handlers echo their params or fail in each of the ways handlers fail.
std::shared_ptr<const core::ControlHandlers> testTable() {
  // Every call builds a fresh table and hands it over as shared const, so one test cannot leave
  // state behind for the next.
  core::ControlHandlers table;
  // Absent or null params reach the handler as an empty object, which is why the echo cases
  // without params reply with result {}.
  table.set("echo", [](Json params) -> QCoro::Task<Json> { co_return params; });
  // A StateError's message is prefixed in the reply, giving "Bad state: refused".
  table.set("state", [](Json) -> QCoro::Task<Json> { throw base::StateError("refused"); });
  // A base::Exception is written as "Exception: " followed by its message.
  table.set("plain", [](Json) -> QCoro::Task<Json> { throw base::Exception("boom"); });
  // The cast helper's two type names end up in the reply as "type 'int' is not a subtype of type
  // 'String' in type cast".
  table.set("cast", [](Json) -> QCoro::Task<Json> {
    throw base::TypeError::cast("int", "String");
  });
  // An exception outside the base types is answered with its what() text alone, here "raw".
  table.set("other", [](Json) -> QCoro::Task<Json> { throw std::runtime_error("raw"); });
  return std::make_shared<const core::ControlHandlers>(std::move(table));
}

// Returns nullopt when the line gets no reply, as happens for blank lines.
std::optional<std::string> answer(const std::string& line) {
  return runTask(core::answerControlLine(line, testTable()));
}

// One row of the table below; `what` is printed in place of the row when a case fails.
struct LineCase {
  const char* what;
  std::string line;
  std::string reply;  // without the line feed
};

// Lets gtest print the case's label instead of dumping the struct's bytes.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.what; }

class ControlLineReplies : public testing::TestWithParam<LineCase> {};

// The expected reply gains a line feed here because answerControlLine returns the line already
// terminated.
TEST_P(ControlLineReplies, AreByteExact) {
  const LineCase& c = GetParam();
  EXPECT_EQ(answer(c.line), std::optional(c.reply + "\n")) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Protocol, ControlLineReplies,
    testing::Values(
        LineCase{"no id", R"({"method":"echo"})", R"({"id":null,"ok":true,"result":{}})"},
        LineCase{"string id and params", R"({"id":"a","method":"echo","params":{"x":[1,2.5,"é/\n"]}})",
                 R"({"id":"a","ok":true,"result":{"x":[1,2.5,"é/\n"]}})"},
        LineCase{"integer id", R"({"id":-7,"method":"echo"})", R"({"id":-7,"ok":true,"result":{}})"},
        LineCase{"double id", R"({"id":1.0,"method":"echo"})", R"({"id":1.0,"ok":true,"result":{}})"},
        LineCase{"integer id beyond 64 bits",
                 R"({"id":123456789012345678901234567890123,"method":"echo"})",
                 R"({"id":123456789012345678901234567890123,"ok":true,"result":{}})"},
        LineCase{"integer id beyond int64", R"({"id":18446744073709551615,"method":"echo"})",
                 R"({"id":18446744073709551615,"ok":true,"result":{}})"},
        LineCase{"number ids as written", R"({"id":1E21,"method":"nope"})",
                 R"({"id":1E21,"ok":false,"error":"unknown method: nope"})"},
        LineCase{"the last of repeated ids", R"({"id":"a","method":"echo","id":-1.50e-3})",
                 R"({"id":-1.50e-3,"ok":true,"result":{}})"},
        LineCase{"a number inside an id is not the id", R"({"id":{"id":2.50},"method":"echo"})",
                 R"({"id":{"id":2.5},"ok":true,"result":{}})"},
        LineCase{"boolean id", R"({"id":false,"method":"echo"})", R"({"id":false,"ok":true,"result":{}})"},
        LineCase{"null id", R"({"id":null,"method":"echo"})", R"({"id":null,"ok":true,"result":{}})"},
        LineCase{"object id", R"({"id":{"b":[null,{}],"a":""},"method":"echo"})",
                 R"({"id":{"b":[null,{}],"a":""},"ok":true,"result":{}})"},
        LineCase{"id after method", R"({"method":"echo","params":null,"id":[3]})",
                 R"({"id":[3],"ok":true,"result":{}})"},
        LineCase{"unknown method", R"({"id":7,"method":"nope"})",
                 R"({"id":7,"ok":false,"error":"unknown method: nope"})"},
        LineCase{"a list", R"([{"id":1,"method":"echo"}])",
                 R"({"id":null,"ok":false,"error":"bad request: not an object"})"},
        LineCase{"a string", R"("echo")", R"({"id":null,"ok":false,"error":"bad request: not an object"})"},
        LineCase{"no method", R"({"id":3})", R"({"id":3,"ok":false,"error":"bad request: missing method"})"},
        LineCase{"method no string", R"({"id":3,"method":["echo"]})",
                 R"({"id":3,"ok":false,"error":"bad request: missing method"})"},
        LineCase{"params a list", R"({"id":4,"method":"echo","params":[1]})",
                 R"({"id":4,"ok":false,"error":"type 'List<dynamic>' is not a subtype of type 'Map<String, dynamic>?' in type cast"})"},
        LineCase{"params for an unknown method are not looked at", R"({"id":4,"method":"nope","params":1})",
                 R"({"id":4,"ok":false,"error":"unknown method: nope"})"},
        LineCase{"schema ignores its params", R"({"id":5,"method":"schema","params":17})",
                 R"({"id":5,"ok":true,"result":)" + kSchema + "}"},
        LineCase{"carriage return before the line feed", "{\"id\":6,\"method\":\"echo\"}\r",
                 R"({"id":6,"ok":true,"result":{}})"},
        LineCase{"ill-formed UTF-8", "{\"id\":\"a\xff\",\"method\":\"\xc3\"}",
                 "{\"id\":\"a\xEF\xBF\xBD\",\"ok\":false,\"error\":\"unknown method: \xEF\xBF\xBD\"}"},
        LineCase{"a state error", R"({"id":8,"method":"state"})",
                 R"({"id":8,"ok":false,"error":"Bad state: refused"})"},
        LineCase{"a plain exception", R"({"id":9,"method":"plain"})",
                 R"({"id":9,"ok":false,"error":"Exception: boom"})"},
        LineCase{"a type failure", R"({"id":10,"method":"cast"})",
                 R"({"id":10,"ok":false,"error":"type 'int' is not a subtype of type 'String' in type cast"})"},
        LineCase{"another failure", R"({"id":11,"method":"other"})",
                 R"({"id":11,"ok":false,"error":"raw"})"}),
    [](const testing::TestParamInfo<LineCase>& info) { return "case" + std::to_string(info.index); });

// When a line cannot be parsed there is no id to echo, so the reply carries id null and the
// reader's own message after "bad request: ". The exception's type name is kept out of that
// message, and the reply, minus its line feed, must itself parse as JSON.
TEST(ControlLine, SyntaxErrorsAreBadRequestsWithTheReadersMessage) {
  for (const char* line : {R"({"id":1,)", "{'id':1}", "{} {}", "\xEF\xBB\xBF{}x"}) {
    const auto reply = answer(line);
    ASSERT_TRUE(reply) << line;
    EXPECT_THAT(*reply, StartsWith(R"({"id":null,"ok":false,"error":"bad request: )")) << line;
    EXPECT_THAT(*reply, Not(HasSubstr("FormatException"))) << line;
    // The substr drops the trailing line feed before the reply is parsed back.
    EXPECT_NO_THROW(base::parseJson(reply->substr(0, reply->size() - 1))) << *reply;
  }
}

// Each of these lines counts as blank, including those made only of non-ASCII bytes, and gets no
// reply at all rather than an error.
TEST(ControlLine, WhitespaceOnlyLinesGetNoReply) {
  for (const char* line : {"", " ", "\t \r", "\xC2\xA0", " \xE3\x80\x80\xE2\x80\xA8", "\xEF\xBB\xBF"}) {
    EXPECT_EQ(answer(line), std::nullopt) << testing::PrintToString(line);
  }
}

// The depth limit lies between these values. An id of 511 nested lists is accepted and echoed,
// while 513 and 40000 are refused as bad requests with a null id, and the deepest case must come
// back without crashing.
TEST(ControlLine, NestingIsLimitedWithoutACrash) {
  const auto nested = [](int depth) {
    return R"({"method":"echo","id":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
  };
  // The expected reply repeats the same bracket counts, so the whole nested id must survive the
  // round trip.
  EXPECT_EQ(answer(nested(511)), R"({"id":)" + std::string(511, '[') + std::string(511, ']') +
                                     R"(,"ok":true,"result":{}})" + "\n");
  for (int depth : {513, 40000}) {
    const auto reply = answer(nested(depth));
    ASSERT_TRUE(reply);
    EXPECT_THAT(*reply, StartsWith(R"({"id":null,"ok":false,"error":"bad request: )")) << depth;
  }
}

// 1e400 lies beyond the range of a double, so the id cannot be written back. The reply uses null
// for it and reports a failure whose text is not checked.
TEST(ControlLine, AnIdThatCannotBeWrittenIsAnsweredAsNull) {
  const auto reply = answer(R"({"id":1e400,"method":"echo"})");
  ASSERT_TRUE(reply);
  EXPECT_THAT(*reply, StartsWith(R"({"id":null,"ok":false,"error":")"));
}

// A constant, already terminated line with a null id, since the request it answers is never
// parsed.
TEST(ControlLine, TheTooLargeReply) {
  EXPECT_EQ(core::tooLargeReply(), "{\"id\":null,\"ok\":false,\"error\":\"request too large\"}\n");
}

}  // namespace
