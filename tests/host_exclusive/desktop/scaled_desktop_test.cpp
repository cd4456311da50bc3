// A 200 % desktop (Xft.dpi 192): the region picker answers points, the recorder grabs and
// sizes that region in pixels, and the listing states sizes in points. The resource is the
// whole desktop's, so the test runs alone; the toolkit reads it when the program starts,
// so the checks run in a program started after it was set.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include "host/desktop/capture_filter.h"
#include "host/desktop/source_service.h"
#include "host/linux/xcb_connection.h"
#include "host/linux/xcb_monitors.h"
#include "host/overlays/region_picker.h"
#include "host/overlays/screen_repaints.h"
#include "tests/host_exclusive/desktop_input.h"

namespace host {
namespace {

// Sets the desktop's resource database (RESOURCE_MANAGER on the root window) while it
// lives, and puts back what was there.
class DesktopResources {
 public:
  explicit DesktopResources(const std::string& text) : connection_(xcb::Connection::open()) {
    const xcb::Reply<xcb_get_property_reply_t> old(xcb_get_property_reply(
        connection_.get(),
        xcb_get_property(connection_.get(), 0, connection_.root(), XCB_ATOM_RESOURCE_MANAGER,
                         XCB_ATOM_STRING, 0, 1 << 18),
        nullptr));
    if (old && old->format == 8) {
      old_ = std::string(static_cast<const char*>(xcb_get_property_value(old.get())),
                         static_cast<std::size_t>(xcb_get_property_value_length(old.get())));
    }
    set(text);
  }
  ~DesktopResources() {
    if (old_) {
      set(*old_);
    } else {
      xcb_delete_property(connection_.get(), connection_.root(), XCB_ATOM_RESOURCE_MANAGER);
      sync();
    }
  }
  DesktopResources(const DesktopResources&) = delete;
  DesktopResources& operator=(const DesktopResources&) = delete;

 private:
  void set(const std::string& text) {
    xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, connection_.root(),
                        XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(text.size()), text.data());
    sync();
  }
  // Waits until the server has done what was asked: a process that sets the resource and
  // ends at once must not have it set after another has put the old one back.
  void sync() {
    std::free(xcb_get_input_focus_reply(connection_.get(),
                                        xcb_get_input_focus(connection_.get()), nullptr));
  }

  xcb::Connection connection_;
  std::optional<std::string> old_;
};

// In the program started on the scaled desktop: drags a region with the pointer, in
// pixels, and exits with 0 when every check holds, else 1 after naming what failed.
[[noreturn]] void pickAndRecordARegion() {
  std::ostringstream failures;
  const auto check = [&](bool holds, const std::string& what) {
    if (!holds) failures << what << "\n";
  };
  const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
  check(ratio == 2, "the toolkit scales by " + std::to_string(ratio));
  const ShareableContent content = queryShareableContent();
  check(content.pointPixelScale == 2, "points of " + std::to_string(content.pointPixelScale));
  const std::int64_t displayId = content.displays.at(0).id;

  ScreenRegionPicker picker(std::make_shared<ScreenRepaints>());
  std::optional<PickedRegion> answer;
  bool answered = false;
  picker.pick([&](std::optional<PickedRegion> region) {
    answer = region;
    answered = true;
  });
  check(picker.sheet() != nullptr && testing::waitUntilActive(*picker.sheet()), "no sheet");
  testing::drag({200, 400}, {1000, 1000});  // pixels of the screen
  check(testing_support::processEventsUntil([&] { return answered; }), "no answer");

  if (answer) {
    check(answer->displayId == displayId && answer->x == 100 && answer->y == 200 &&
              answer->w == 400 && answer->h == 300,
          "answered " + std::to_string(answer->x) + "," + std::to_string(answer->y) + " " +
              std::to_string(answer->w) + "x" + std::to_string(answer->h));
    const CaptureFilter filter = makeCaptureFilter(content, "region", displayId, std::nullopt);
    const PointRect region{answer->x, answer->y, answer->w, answer->h};
    check(capturedPixels(filter, region) == PixelRect{200, 400, 800, 600},
          "the recorder would grab another rectangle than the dragged one");
    check(outputPixelSize(filter, region, 1920) == PixelSize{800, 600},
          "the recording would not have the region's pixels");
  } else {
    check(false, "the pick was cancelled");
  }
  const std::string label = listableSources(content, {}).at(0).label;
  check(label == "Display 1 (960\u00d7540)", "listed as " + label);

  std::fputs(failures.str().c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(failures.str().empty() ? 0 : 1);
}

TEST(ScaledDesktop, ARegionIsPickedInPointsAndRecordedInPixels) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child process runs this test again from the top, and so finds the resource set
  // when its toolkit starts.
  const DesktopResources resources("Xft.dpi:\t192\n");
  EXPECT_EXIT(pickAndRecordARegion(), ::testing::ExitedWithCode(0), "");
}

TEST(ScaledDesktop, TheListingReadsTheScaleAsItIsNow) {
  const DesktopResources resources("Xft.dpi:\t144\n");
  EXPECT_EQ(queryShareableContent().pointPixelScale, 1.5);
}

}  // namespace
}  // namespace host
