/*
 * Tests SidecarSnapshots, whose take records a Sidecar and whose restore rebuilds it. Restored
 * sidecars are compared as pretty-printed file text, so differences in number spelling, the sign
 * of zero or key order fail the test even where the values compare equal.
 */
#include "core/editor/sidecar_snapshot.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"
#include "tests/core/editor/storyboard_store_fixture.h"

namespace {

using base::Json;
using base::JsonStyle;

std::string fileOf(const core::Sidecar& sidecar) {
  // Writing the sidecar out catches differences, such as 1 against 1.0, that == on the JSON values
  // would let through.
  return base::writeJson(sidecar.toJson(), JsonStyle::pretty);
}

// Snapshots share carried values with the previous snapshot only when they are exactly
// the same: values that compare equal but are written differently must not be shared.
TEST(SidecarSnapshotTest, RestoresEveryValueAsItWasWritten) {
  struct Case {
    std::string name;
    Json before;
    Json after;
  };
  const std::vector<Case> cases{
      {"integer becomes double", Json::array({1, 2}), Json::array({1.0, 2})},
      {"zero becomes negative zero", Json::array({0.0}), Json::array({-0.0})},
      {"key order", Json::parse(R"({"a":1,"b":2})"), Json::parse(R"({"b":2,"a":1})")},
      {"unchanged", Json::array({0.5, "x", nullptr}), Json::array({0.5, "x", nullptr})},
  };
  // Each case takes a snapshot, changes the carried values and a cue, then takes a second; both
  // snapshots must restore their own state, so data shared between them must not let either leak
  // into the other.
  for (const auto& c : cases) {
    core::SidecarSnapshots snapshots;
    core::Sidecar take = testing_support::takeOf({{0, 1000}});
    take.cues.push_back(core::TranscriptCue{"seg_01", 0, 500, "Hello"});
    take.extra["values"] = c.before;
    const auto first = snapshots.take(take);
    take.extra["values"] = c.after;
    take.cues[0].text = "Hello.";
    const std::string expected = fileOf(take);
    const auto second = snapshots.take(take);
    EXPECT_EQ(fileOf(snapshots.restore(second)), expected) << c.name;
    // Puts back the first state so that it can be written out for comparison.
    take.extra["values"] = c.before;
    take.cues[0].text = "Hello";
    EXPECT_EQ(fileOf(snapshots.restore(first)), fileOf(take)) << c.name;
  }
}

TEST(SidecarSnapshotTest, RestoresEveryField) {
  core::Sidecar take = testing_support::takeOf({{0, 1000}, {1000, 2500}});
  take.segments[1].title = "Intro";
  take.segments[1].extra["sourceFile"] = "Other.mp4";
  take.order = {"seg_02"};
  take.aiTitle = "A title";
  take.chapters.push_back(core::Chapter{0, "Start"});
  take.cues.push_back(core::TranscriptCue{"seg_01", 0, 500, "Hello"});
  take.orderFault = "type 'int' is not a subtype of type 'String' in type cast";
  core::SidecarSnapshots snapshots;
  const core::Sidecar restored = snapshots.restore(snapshots.take(take));
  EXPECT_TRUE(restored == take);
  // Comparing extra as text as well catches differences in how values are written, like those in
  // the cases above, that == lets through.
  EXPECT_EQ(restored.extra.dump(), take.extra.dump());
}

}  // namespace
