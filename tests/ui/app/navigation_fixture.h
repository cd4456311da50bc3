#pragma once

#include <QStackedWidget>
#include <gtest/gtest.h>

#include "core/startup.h"
#include "engine/platform_views.h"
#include "tests/core/fake_host.h"
#include "tests/core/recorder/recorder_store_fixture.h"
#include "tests/support/temporary_home.h"
#include "ui/app/navigation.h"
#include "ui/app/navigator.h"

namespace testing_support {

// The application's core over fake hosts, a navigator with a blank home and the openings,
// with the host answering what start-up asks of it (no permissions, no leftover parts).
class NavigationFixture : public testing::Test {
 protected:
  NavigationFixture() {
    capture.replyAlways("permissions", grants(false, false, false));
    capture.replyAlways("recoverParts", engine::Value(engine::ValueList{}));
    player.replyAlways("stop");
    navigator.setHome(new QWidget);
  }

  TemporaryHome home;
  MessengerPair messengers;
  engine::PlatformViewRegistry views;
  FakeHost capture{*messengers.host, core::kCaptureChannelName};
  FakeHost player{*messengers.host, core::kPlayerChannelName};
  core::AppCore app{*messengers.app, views};
  QStackedWidget stack;
  ui::Navigator navigator{stack};
  ui::Navigation navigation{app, navigator};
};

}  // namespace testing_support
