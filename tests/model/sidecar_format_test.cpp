/*
 * Tests how a sidecar document is read and written back. Each document is decoded both straight
 * from text with Sidecar::decode and from a parsed value with Sidecar::fromJson, and the two must
 * give the same pretty-printed output. The helpers written and rewrite run that comparison and
 * return the text, so the round-trip tests get both checks at once. The other tests pin down the
 * write order of known keys and where carried keys land, the defaults for absent fields, how times
 * are held to the media, and the exact failure text for malformed input on both read paths.
 */
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/json.h"
#include "base/media_times.h"
#include "core/model/sidecar.h"

namespace core {
namespace {

// Pretty style is what the expected texts below are spelled in, so any change in indentation, key
// order or number spelling shows up as a plain string mismatch.
std::string written(const Sidecar& sidecar) {
  return base::writeJson(sidecar.toJson(), base::JsonStyle::pretty);
}

// Decoding the text directly and decoding its parsed value must agree.
std::string rewrite(const std::string& text) {
  // The direct text decode is taken as the answer. The parsed-value path is compared against it
  // with a non-fatal expectation, so a mismatch is reported but the caller still gets the direct
  // text.
  const std::string direct = written(Sidecar::decode(text));
  EXPECT_EQ(written(Sidecar::fromJson(base::parseJson(text))), direct);
  return direct;
}

// Carried keys before, between and after the named ones; extras of the segment, the cue,
// "media", "transcript" and "ai"; integers and doubles of every kind.
constexpr const char* kMixedFile = R"({
  "recording": {"capture": "display", "pauses": [{"atMs": 20000}]},
  "specVersion": "0.1",
  "media": {"file": "Take 1.mp4", "durationMs": 60000, "codec": "h264"},
  "createdAt": "2026-12-12T18:31:11.123Z",
  "segments": [
    {"note": "intro", "id": "seg_01", "sourceInMs": 0, "sourceOutMs": 20000, "state": "kept"},
    {"id": "reuse_01", "sourceFile": "Other.mp4", "sourceInMs": 100, "sourceOutMs": 900,
     "title": "Café 🎬", "sourceDurationMs": 5000, "state": "hidden"}
  ],
  "peaks": {"bucketMs": 200, "values": [0.0, 1, 1.0, 0.063, 1e-7, 1.5e21, 1E3, -0.0]},
  "order": ["seg_01", "reuse_01"],
  "transcript": {"language": "en",
                 "cues": [{"segId": "seg_01", "startMs": 0, "endMs": 900, "text": "Hi/there", "p": 0.9}]},
  "ai": {"model": "x", "title": null},
  "chapters": [{"title": "Start", "atMs": 0, "colour": "red"}],
  "counts": {"max": 9223372036854775807, "min": -9223372036854775808, "past": 18446744073709551616},
  "empty": {"list": [], "map": {}}
})";

// Known keys come first in a fixed order (specVersion, generator, media, segments, order,
// transcript, chapters, ai), then carried top-level keys in the order they first appeared.
// specVersion is rewritten to 0.2 and a missing generator becomes "unknown". The extras of media,
// cue, transcript and ai (codec, p, language, model) are not written, while segment extras follow
// title. Numbers keep their spelling where exact: 1 stays 1 and 1.0 stays 1.0, 1E3 becomes 1000.0,
// 1.5e21 gains a plus sign, and 2^64, which no int64 holds, is written as a double.
constexpr const char* kMixedFileWritten = R"({
  "specVersion": "0.2",
  "generator": "unknown",
  "media": {
    "file": "Take 1.mp4",
    "durationMs": 60000
  },
  "segments": [
    {
      "id": "seg_01",
      "sourceInMs": 0,
      "sourceOutMs": 20000,
      "state": "kept",
      "title": null,
      "note": "intro"
    },
    {
      "id": "reuse_01",
      "sourceInMs": 100,
      "sourceOutMs": 900,
      "state": "hidden",
      "title": "Café 🎬",
      "sourceFile": "Other.mp4",
      "sourceDurationMs": 5000
    }
  ],
  "order": [
    "seg_01",
    "reuse_01"
  ],
  "transcript": {
    "cues": [
      {
        "segId": "seg_01",
        "startMs": 0,
        "endMs": 900,
        "text": "Hi/there"
      }
    ]
  },
  "chapters": [
    {
      "atMs": 0,
      "title": "Start"
    }
  ],
  "ai": {
    "title": null
  },
  "recording": {
    "capture": "display",
    "pauses": [
      {
        "atMs": 20000
      }
    ]
  },
  "createdAt": "2026-12-12T18:31:11.123Z",
  "peaks": {
    "bucketMs": 200,
    "values": [
      0.0,
      1,
      1.0,
      0.063,
      1e-7,
      1.5e+21,
      1000.0,
      -0.0
    ]
  },
  "counts": {
    "max": 9223372036854775807,
    "min": -9223372036854775808,
    "past": 18446744073709552000.0
  },
  "empty": {
    "list": [],
    "map": {}
  }
})";

// The second rewrite shows the written text is a fixed point: nothing in it is reordered, dropped
// or respelled again.
TEST(SidecarFormatTest, RewritesInWriteOrderAndCarriesUnknownKeysVerbatim) {
  const std::string written = rewrite(kMixedFile);
  EXPECT_EQ(written, kMixedFileWritten);
  // What was written reads back to the same bytes.
  EXPECT_EQ(rewrite(written), written);
}

// Nulls in optional fields fall back to defaults. A null state reads as kept and a null title as
// none, so the segment equals one built from id and times alone, and a null transcript gives no
// cues.
TEST(SidecarFormatTest, DecodesRecordsAndDefaults) {
  const Sidecar sidecar = Sidecar::fromJson(base::parseJson(R"({
    "generator": "brevanta/0.1.0",
    "media": {"file": "T.mp4", "durationMs": 5000},
    "segments": [{"id": "seg_01", "sourceInMs": 10, "sourceOutMs": 4010, "state": null, "title": null}],
    "transcript": null,
    "ai": {"title": "A talk"}
  })"));
  EXPECT_EQ(sidecar.generator, "brevanta/0.1.0");
  EXPECT_EQ(sidecar.file, "T.mp4");
  EXPECT_EQ(sidecar.durationMs, 5000);
  ASSERT_EQ(sidecar.segments.size(), 1u);
  EXPECT_EQ(sidecar.segments[0], (Segment{.id = "seg_01", .sourceInMs = 10, .sourceOutMs = 4010}));
  // A segment's duration is sourceOutMs minus sourceInMs: 4010 - 10 = 4000.
  EXPECT_EQ(sidecar.segments[0].durationMs(), 4000);
  // A file without "order" is an empty cut; no cues, no chapters.
  EXPECT_TRUE(sidecar.order.empty());
  EXPECT_TRUE(sidecar.cues.empty());
  EXPECT_TRUE(sidecar.chapters.empty());
  EXPECT_EQ(sidecar.aiTitle, "A talk");
  // The ai title is lifted into aiTitle, and every top-level key here is a known one, so nothing
  // is left to carry in extra.
  EXPECT_TRUE(sidecar.extra.empty());
}

// Read alone, a segment writes id, times, state and title first, whatever the input order, then
// sourceFile and other extras in input order. A state of kept is written even though the input
// gave none.
TEST(SidecarFormatTest, SegmentReadsAloneWithItsExtrasAfterTitle) {
  const Segment segment = Segment::fromJson(base::parseJson(
      R"({"sourceFile": "O.mp4", "id": "r", "sourceInMs": 1, "sourceOutMs": 2, "title": "T", "x": [1]})"));
  EXPECT_EQ(base::writeJson(segment.toJson(), base::JsonStyle::compact),
            R"({"id":"r","sourceInMs":1,"sourceOutMs":2,"state":"kept","title":"T","sourceFile":"O.mp4","x":[1]})");
  // A sourceFile marks the segment as taken from media other than the sidecar's own.
  EXPECT_FALSE(segment.isFromOwnMedia());
  // A non-object input raises TypeError rather than yielding an empty segment.
  EXPECT_THROW(Segment::fromJson(base::parseJson("[]")), base::TypeError);
}

// Assigning to an existing extra key replaces its value where it stands, so peaks stays ahead of
// look, while a new key goes after the existing ones. Here all known keys are written before the
// extras.
TEST(SidecarFormatTest, ReplacedExtraKeepsItsPlaceAndNewOnesAppend) {
  Sidecar sidecar = Sidecar::fromJson(base::parseJson(
      R"({"media": {"file": "T.mp4", "durationMs": 1}, "peaks": 1, "look": 2})"));
  sidecar.extra["peaks"] = 3;
  sidecar.extra["handoff"] = 4;
  const base::Json json = sidecar.toJson();
  std::vector<std::string> keys;
  // items() yields keys in stored order, which is the write order checked below.
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"specVersion", "generator", "media", "segments", "order",
                                            "transcript", "chapters", "ai", "peaks", "look",
                                            "handoff"}));
  EXPECT_EQ(json["peaks"], 3);
}

// One malformed document: name labels the generated test, and failure is the exact what() text
// expected from both read paths.
struct MalformedCase {
  const char* name;
  const char* document;
  const char* failure;
};

class SidecarMalformedTest : public testing::TestWithParam<MalformedCase> {};

// Both the parsed-value read and the direct text read must throw TypeError with the same message.
// A read that returns is recorded as a failure, and any other exception escapes the test and fails
// it.
TEST_P(SidecarMalformedTest, FailsTheWholeReadWithTheCastText) {
  const base::Json json = base::parseJson(GetParam().document);
  try {
    Sidecar::fromJson(json);
    ADD_FAILURE() << "read of the value succeeded";
  } catch (const base::TypeError& error) {
    EXPECT_STREQ(error.what(), GetParam().failure);
  }
  try {
    Sidecar::decode(GetParam().document);
    ADD_FAILURE() << "read of the text succeeded";
  } catch (const base::TypeError& error) {
    EXPECT_STREQ(error.what(), GetParam().failure);
  }
}

// MEDIA is a minimal valid media object, spliced in by string-literal concatenation so each case
// differs from a readable file only in the part under test.
#define MEDIA R"("media": {"file": "T.mp4", "durationMs": 1})"

// The last argument names each instance after its case, so a failure points at the shape that
// broke. The cases show integer fields are strict: 1500.0 and 1e3 are doubles and fail even though
// their values are whole, and fields whose expected type ends in ? accept null but not a wrong
// type.
INSTANTIATE_TEST_SUITE_P(
    Cases, SidecarMalformedTest,
    testing::Values(
        MalformedCase{"FractionInteger", R"({"media": {"file": "T.mp4", "durationMs": 1500.0}})",
                      "type 'double' is not a subtype of type 'int' in type cast"},
        MalformedCase{"ExponentInteger", R"({"media": {"file": "T.mp4", "durationMs": 1e3}})",
                      "type 'double' is not a subtype of type 'int' in type cast"},
        MalformedCase{"MissingMedia", R"({"segments": []})",
                      "type 'Null' is not a subtype of type 'Map<String, dynamic>' in type cast"},
        MalformedCase{"MediaNotObject", R"({"media": "T.mp4"})",
                      "type 'String' is not a subtype of type 'Map<String, dynamic>' in type cast"},
        MalformedCase{"MissingFile", R"({"media": {"durationMs": 1}})",
                      "type 'Null' is not a subtype of type 'String' in type cast"},
        MalformedCase{"TopLevelArray", R"([1])",
                      "type 'List<dynamic>' is not a subtype of type 'Map<String, dynamic>' in type cast"},
        MalformedCase{"SegmentNotObject", "{" MEDIA R"(, "segments": [7]})",
                      "type 'int' is not a subtype of type 'Map<String, dynamic>' in type cast"},
        MalformedCase{"SegmentStringTime",
                      "{" MEDIA R"(, "segments": [{"id": "a", "sourceInMs": "0", "sourceOutMs": 1}]})",
                      "type 'String' is not a subtype of type 'int' in type cast"},
        MalformedCase{"SegmentNumericState",
                      "{" MEDIA R"(, "segments": [{"id": "a", "sourceInMs": 0, "sourceOutMs": 1, "state": 1}]})",
                      "type 'int' is not a subtype of type 'String?' in type cast"},
        MalformedCase{"SegmentsNotArray", "{" MEDIA R"(, "segments": {}})",
                      "type '_Map<String, dynamic>' is not a subtype of type 'List<dynamic>?' in type cast"},
        MalformedCase{"OrderNotArray", "{" MEDIA R"(, "order": "seg_01"})",
                      "type 'String' is not a subtype of type 'List<dynamic>?' in type cast"},
        MalformedCase{"CueFractionStart",
                      "{" MEDIA R"(, "transcript": {"cues": [{"segId": "a", "startMs": 1.5, "endMs": 2, "text": ""}]}})",
                      "type 'double' is not a subtype of type 'int' in type cast"},
        MalformedCase{"CuesNotArray", "{" MEDIA R"(, "transcript": {"cues": true}})",
                      "type 'bool' is not a subtype of type 'List<dynamic>?' in type cast"},
        MalformedCase{"ChapterWithoutTitle", "{" MEDIA R"(, "chapters": [{"atMs": 0}]})",
                      "type 'Null' is not a subtype of type 'String' in type cast"},
        MalformedCase{"NumericGenerator", "{" MEDIA R"(, "generator": 3})",
                      "type 'int' is not a subtype of type 'String?' in type cast"},
        MalformedCase{"AiNotObject", "{" MEDIA R"(, "ai": []})",
                      "type 'List<dynamic>' is not a subtype of type 'Map<String, dynamic>?' in type cast"},
        MalformedCase{"NumericAiTitle", "{" MEDIA R"(, "ai": {"title": 1}})",
                      "type 'int' is not a subtype of type 'String?' in type cast"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

// A non-string in order does not fail the read. The first fault's text is kept in orderFault and
// only the string entries survive, so "a" and "b" remain while 7 and [] are dropped. Writing the
// sidecar then throws TypeError.
TEST(SidecarFormatTest, NonStringInOrderReadsButListingOrWritingTheCutFails) {
  const Sidecar sidecar = Sidecar::decode(
      "{" MEDIA R"(, "segments": [{"id": "a", "sourceInMs": 0, "sourceOutMs": 1}], "order": ["a", 7, [], "b"]})");
  EXPECT_EQ(sidecar.orderFault, "type 'int' is not a subtype of type 'String' in type cast");
  EXPECT_EQ(sidecar.order, (std::vector<std::string>{"a", "b"}));
  EXPECT_THROW(sidecar.toJson(), base::TypeError);
}

// Times no editor makes: each is held to the media it names, and to a range where no
// sum or scaling of it can overflow; times inside the media, or past its end by no more
// than rounding makes, read back as they were.
TEST(SidecarFormatTest, TimesAreHeldToTheMediaTheyName) {
  // The int64 limits are spliced in as text, so the decoder itself meets the extreme values.
  const std::string max = "9223372036854775807";
  const std::string min = "-9223372036854775808";
  const Sidecar take = Sidecar::decode(R"({"media": {"file": "T.mp4", "durationMs": 6000},
    "segments": [
      {"id": "inside", "sourceInMs": 1000, "sourceOutMs": 6000},
      {"id": "rounded", "sourceInMs": 5000, "sourceOutMs": 6040},
      {"id": "straddling", "sourceInMs": 6500, "sourceOutMs": 7001},
      {"id": "huge", "sourceInMs": 0, "sourceOutMs": )" + max + R"(},
      {"id": "before", "sourceInMs": )" + min + R"(, "sourceOutMs": 3000},
      {"id": "negative", "sourceInMs": -5000, "sourceOutMs": 6000},
      {"id": "past", "sourceInMs": 1000000000, "sourceOutMs": 1000000001},
      {"id": "reversed", "sourceInMs": 4000, "sourceOutMs": 2000},
      {"id": "other", "sourceInMs": 0, "sourceOutMs": 1000000000,
       "sourceFile": "O.mp4", "sourceDurationMs": 9000},
      {"id": "unsaid", "sourceInMs": -1, "sourceOutMs": )" + max + R"(,
       "sourceFile": "O.mp4", "sourceDurationMs": "long"}],
    "transcript": {"cues": [{"segId": "huge", "startMs": )" + min + R"(, "endMs": )" + max + R"(, "text": "t"}]},
    "chapters": [{"atMs": )" + max + R"(, "title": "c"}, {"atMs": -1, "title": "d"}]})");
  struct Span {
    std::int64_t in;
    std::int64_t out;
    bool operator==(const Span&) const = default;
  };
  std::vector<Span> spans;
  for (const Segment& segment : take.segments) spans.push_back({segment.sourceInMs, segment.sourceOutMs});
  // Own-media times are clamped into [0, 6000]: straddling 6500..7001 and past both become
  // 6000..6000, huge's int64 max becomes 6000, and min or -5000 become 0. rounded keeps 6040 while
  // straddling's 7001 does not. reversed keeps in after out, because clamping does not sort the
  // ends. The borrowed segment is held to its own sourceDurationMs of 9000, and where that is not
  // an integer, to 0..base::kLongestMediaMs instead.
  EXPECT_EQ(spans, (std::vector<Span>{{1000, 6000},
                                      {5000, 6040},
                                      {6000, 6000},
                                      {0, 6000},
                                      {0, 3000},
                                      {0, 6000},
                                      {6000, 6000},
                                      {4000, 2000},
                                      {0, 9000},
                                      {0, base::kLongestMediaMs}}));
  // Cues and chapters are held only to 0..base::kLongestMediaMs, not to the 6000 ms media: int64
  // min becomes 0, max becomes the limit, and -1 becomes 0.
  EXPECT_EQ(take.cues.front().startMs, 0);
  EXPECT_EQ(take.cues.front().endMs, base::kLongestMediaMs);
  EXPECT_EQ(take.chapters.front().atMs, base::kLongestMediaMs);
  EXPECT_EQ(take.chapters.back().atMs, 0);
  // The non-integer sourceDurationMs does not fail the read.
  EXPECT_EQ(take.segments.back().extra["sourceDurationMs"], "long") << "carried as it was";

  // The media duration is itself clamped to base::kLongestMediaMs, and segments are then held to
  // that clamped value. A negative duration such as -5 becomes 0.
  const Sidecar huge = Sidecar::decode(R"({"media": {"file": "T.mp4", "durationMs": )" + max + R"(},
    "segments": [{"id": "s", "sourceInMs": 0, "sourceOutMs": )" + max + "}]}");
  EXPECT_EQ(huge.durationMs, base::kLongestMediaMs);
  EXPECT_EQ(huge.segments.front().sourceOutMs, base::kLongestMediaMs);
  EXPECT_EQ(Sidecar::decode(R"({"media": {"file": "T.mp4", "durationMs": -5}})").durationMs, 0);
}

TEST(SidecarFormatTest, AMediaFileNameWithANulIsRefusedAndShownEscaped) {
  try {
    Sidecar::decode(R"({"media": {"file": "good.mp4\u0000x", "durationMs": 1}})");
    ADD_FAILURE() << "read succeeded";
  } catch (const base::FormatException& failure) {
    EXPECT_STREQ(failure.what(),
                 "FormatException: The media file name holds a NUL character: good.mp4\\u0000x");
  }
}

// Texts whose reading depends on the reader's own handling of the parser's events.
TEST(SidecarFormatTest, DirectDecodingAgreesWithTheJsonReader) {
  // With the document itself, 512 containers open at once.
  const std::string nested = std::string(511, '[') + std::string(511, ']');
  // Inside the top-level object, 512 brackets make 513 open containers, one past what the other
  // document reaches.
  const std::string tooDeep = std::string(512, '[') + std::string(512, ']');
  // Each document is read both ways, and a failure is turned into its exception type name plus
  // message. The two paths must therefore agree on the kind of failure and its text, not only on
  // successful output.
  const std::string documents[] = {
      // A repeated key keeps its first place and takes the last value.
      "{" MEDIA R"(, "x": 1, "order": ["a"], "x": {"y": [1, {"z": null}]}, "order": null})",
      R"({"media": {"file": "A.mp4", "durationMs": 1}, "generator": 5, "media": {"file": "B.mp4", "durationMs": 2}, "generator": "g"})",
      "{" MEDIA R"(, "segments": [{"id": "a", "sourceInMs": 0, "sourceOutMs": 1, "k": [], "k": {"deep": [[[]]]}, "id": "b"}]})",
      "{" MEDIA R"(, "transcript": {"cues": [{"segId": "a", "startMs": 0, "endMs": 1, "text": "t", "more": {"x": [1]}}], "cues": null}, "ai": {"title": "t", "x": [{}]}, "ai": null})",
      "{" MEDIA R"(, "specVersion": {"nested": [1]}, "big": 18446744073709551616, "neg": -1, "f": 2.50})",
      // Nesting up to the limit is read; one level more is not.
      "{" MEDIA R"(, "n": )" + nested + "}",
      "{" MEDIA R"(, "n": )" + tooDeep + "}",
      // Not JSON, or not all of it.
      "{" MEDIA "} x",
      "{" MEDIA ",",
      "",
      "{" MEDIA R"(, "bad": "Ã("})",
      // Wrong shapes found inside containers that are otherwise dropped or carried.
      "{" MEDIA R"(, "media": {"file": ["T.mp4"], "durationMs": 1}})",
      "{" MEDIA R"(, "chapters": [{"atMs": {}, "title": "t"}]})",
      "{" MEDIA R"(, "segments": [[]]})",
      "{" MEDIA R"(, "transcript": {"cues": {}}})",
      "7",
  };
  for (const std::string& document : documents) {
    std::string viaValue;
    std::string direct;
    try {
      viaValue = written(Sidecar::fromJson(base::parseJson(document)));
    } catch (const base::Failure& failure) {
      // typeid names are implementation-defined text, but they are identical for both paths within
      // one build, which is all the comparison needs.
      viaValue = std::string("failed: ") + typeid(failure).name() + " " + failure.what();
    }
    try {
      direct = written(Sidecar::decode(document));
    } catch (const base::Failure& failure) {
      direct = std::string("failed: ") + typeid(failure).name() + " " + failure.what();
    }
    EXPECT_EQ(direct, viaValue) << document.substr(0, 120);
  }
  // The loop would also pass if both paths failed alike, so the depth limit is checked directly:
  // the 511-bracket nesting reads and the 512-bracket one throws FormatException.
  EXPECT_NO_THROW(Sidecar::decode("{" MEDIA R"(, "n": )" + nested + "}"));
  EXPECT_THROW(Sidecar::decode("{" MEDIA R"(, "n": )" + tooDeep + "}"), base::FormatException);
}

}  // namespace
}  // namespace core
