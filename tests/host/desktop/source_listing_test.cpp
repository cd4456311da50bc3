/*
 * Tests which capture sources are offered and how they are labelled. Hand-built ShareableContent
 * goes through listableSources, and real X windows go through the bridge's listSources call. In
 * the expectations, displays come first, numbered from one with their size in points. A window
 * must have a non-empty class, a normal or dialog role and at least 200×150 points, and belong
 * neither to the excluded class nor to the excluded process. The live test waits until the window
 * manager lists each window before asking, since mapping is asynchronous.
 */
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include "host/desktop/source_service.h"
#include "tests/host/bridge/capture_bridge_harness.h"
#include "tests/host/desktop/source_test_window.h"

namespace host {
namespace {

using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using source_testing::TestWindow;
using source_testing::WindowSpec;

// Every test window sits at (5, 5); only its size, class, title and, by default, a normal role and
// no process id vary.
ShareableWindow window(std::uint32_t id, std::int64_t width, std::int64_t height,
                       std::optional<std::string> owner, std::string title,
                       WindowRole role = WindowRole::normal,
                       std::optional<std::uint32_t> pid = std::nullopt) {
  // Field order: id, frame, role, owner class, title, process id.
  return {id, {5, 5, width, height}, role, std::move(owner), std::move(title), pid};
}

TEST(SourceListing, DisplaysThenTheWindowsAUserCanRecord) {
  ShareableContent content;
  content.displays = {{101, "DP-1", {0, 0, 1512, 982}}, {102, "HDMI-1", {1512, 0, 1920, 1080}}};
  content.windows = {
      window(1, 800, 600, "Files", "Documents"),
      window(2, 800, 600, "Files", ""),
      window(3, 200, 150, "Exact", "smallest listed", WindowRole::dialog),
      window(4, 199, 600, "Narrow", "too narrow"),
      window(5, 800, 149, "Short", "too short"),
      window(6, 800, 600, "Panel", "a dock or a menu", WindowRole::other),
      window(7, 800, 600, std::nullopt, "no program"),
      window(8, 800, 600, "", "empty class"),
      window(9, 800, 600, "Brevanta", "our class"),
      window(10, 800, 600, "Helper", "our process", WindowRole::normal, 4242),
      window(11, 800, 600, "Other", "another process", WindowRole::normal, 99),
  };
  // The second argument says which windows count as this program's own, by class and by process
  // id: windows 9 and 10 are left out for exactly these.
  const std::vector<SourceEntry> entries = listableSources(content, {"Brevanta", 4242});
  std::vector<std::tuple<std::string, std::int64_t, std::string>> seen;
  // Reduced to (kind, id, label) tuples so the whole ordered listing compares in one step.
  for (const SourceEntry& e : entries) seen.emplace_back(e.kind, e.id, e.label);
  // Windows 4 to 10 are missing from this list. A window label is class, dash and title, or the
  // class alone when the title is empty; display labels use the multiplication sign between width
  // and height.
  const decltype(seen) expected = {
      {"display", 101, "Display 1 (1512\u00d7982)"},
      {"display", 102, "Display 2 (1920\u00d71080)"},
      {"window", 1, "Files \u2014 Documents"},
      {"window", 2, "Files"},
      {"window", 3, "Exact \u2014 smallest listed"},
      {"window", 11, "Other \u2014 another process"},
  };
  EXPECT_EQ(seen, expected);
}

// On a 200 % desktop the sizes of the listing are points, two pixels each.
TEST(SourceListing, OnAScaledDesktopSizesArePoints) {
  ShareableContent content;
  // At scale 2, pixel sizes halve. The 3024×1964 display is labelled 1512×982. A 399-pixel width
  // is 199.5 points and a 299-pixel height is 149.5, both under the 200×150 minimum, while 400×300
  // pixels meets it exactly.
  content.pointPixelScale = 2;
  content.displays = {{101, "DP-1", {0, 0, 3024, 1964}}};
  content.windows = {window(1, 400, 300, "Exact", "smallest listed"),
                     window(2, 399, 600, "Narrow", "199.5 points wide"),
                     window(3, 800, 299, "Short", "149.5 points high")};
  std::vector<std::string> labels;
  for (const SourceEntry& e : listableSources(content, {"Brevanta", 4242})) {
    labels.push_back(e.label);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Display 1 (1512\u00d7982)",
                                              "Exact \u2014 smallest listed"}));
}

struct LiveSources : ::testing::Test {
  // Skips without an X display; otherwise each test gets a bridge with the source services
  // installed.
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
    CaptureServices services;
    installSourceServices(services);
    bridge = std::make_unique<testing::BridgeHarness>(std::move(services));
  }

  // The listing once the window manager has taken up every window in `ids`.
  ValueList listingWith(const std::vector<std::uint32_t>& ids) {
    ValueList listing;
    // Polls the raw shareable content, pumping events between tries, until every id is there. Only
    // then is listSources called, so a missing label means the window was filtered out, not that
    // it was not yet managed.
    const bool managed = testing_support::processEventsUntil([&] {
      std::vector<std::uint32_t> managedIds;
      for (const ShareableWindow& w : queryShareableContent().windows) managedIds.push_back(w.id);
      return std::all_of(ids.begin(), ids.end(), [&](std::uint32_t id) {
        return std::find(managedIds.begin(), managedIds.end(), id) != managedIds.end();
      });
    });
    EXPECT_TRUE(managed) << "the window manager did not take up the test windows";
    const testing::Reply reply = bridge->call("listSources");
    // An empty code means success; on failure the reply's message is shown.
    EXPECT_EQ(reply.code, "") << reply.message.value_or("");
    // A reply that is not a list leaves the listing empty, and the later checks then fail.
    if (const auto* list = reply.value.asList()) listing = *list;
    return listing;
  }

  // Only entries of kind "window" are matched, so a display with the same id is never taken for a
  // window; nullopt means the window is not listed.
  static std::optional<std::string> labelOf(const ValueList& listing, std::uint32_t id) {
    for (const Value& entry : listing) {
      const ValueMap& map = entry.get<ValueMap>();
      if (map.find("kind")->get<std::string>() == "window" && map.find("id")->toInt64() == id) {
        return map.find("label")->get<std::string>();
      }
    }
    return std::nullopt;
  }

  std::unique_ptr<testing::BridgeHarness> bridge;
};

TEST_F(LiveSources, ListsOtherProgramsWindowsAndLeavesOutTheRest) {
  const std::uint32_t otherPid = 1;  // not ours
  TestWindow notes({.windowClass = "Notepad", .title = "Shopping list", .pid = otherPid});
  // No title, and exactly the smallest listed size.
  TestWindow untitled({.windowClass = "Plain", .width = 200, .height = 150});
  TestWindow narrow({.windowClass = "Small", .title = "narrow", .width = 199, .height = 300});
  TestWindow low({.windowClass = "Small", .title = "low", .width = 300, .height = 149});
  TestWindow dock({.windowClass = "Bar", .title = "dock", .type = "_NET_WM_WINDOW_TYPE_DOCK"});
  TestWindow ourClass({.windowClass = "Brevanta", .title = "ours by class", .pid = otherPid});
  TestWindow ourProcess({.windowClass = "Helper", .title = "ours by process",
                         .pid = static_cast<std::uint32_t>(::getpid())});
  // A window this very process shows through Qt must be left out like the xcb window carrying its
  // process id.
  QWidget qtWindow;
  qtWindow.setWindowTitle(QStringLiteral("a window of this program"));
  qtWindow.resize(400, 300);
  qtWindow.show();
  // winId creates the native window, whose id is the X window id the listing reports.
  const auto qtId = static_cast<std::uint32_t>(qtWindow.winId());

  // The dock is left out of the wait because the raw content may never hold it; the other excluded
  // windows are waited for, so their absence proves filtering.
  const ValueList listing =
      listingWith({notes.id(), untitled.id(), narrow.id(), low.id(), ourClass.id(),
                   ourProcess.id(), qtId});
  EXPECT_EQ(labelOf(listing, notes.id()), "Notepad \u2014 Shopping list");
  EXPECT_EQ(labelOf(listing, untitled.id()), "Plain");
  for (const std::uint32_t left : {narrow.id(), low.id(), dock.id(), ourClass.id(),
                                   ourProcess.id(), qtId}) {
    EXPECT_EQ(labelOf(listing, left), std::nullopt) << left;
  }

  // Displays come first, numbered from one, with their size.
  ASSERT_FALSE(listing.empty());
  const ValueMap& first = listing.front().get<ValueMap>();
  // Qt reports screen geometry in device-independent units, the points the display labels use.
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  EXPECT_EQ(first.find("kind")->get<std::string>(), "display");
  EXPECT_EQ(first.find("label")->get<std::string>(),
            "Display 1 (" + std::to_string(screen.width()) + "\u00d7" +
                std::to_string(screen.height()) + ")");
}

}  // namespace
}  // namespace host
