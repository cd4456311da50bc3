#pragma once

#include <memory>

#include <QColor>

#include "core/channels/capture_channel.h"
#include "core/channels/player_channel.h"
#include "engine/value.h"
#include "tests/core/fake_host.h"

// The host's side for pictures of the screens: it answers every call at once with plausible
// data, so the screens show what a user sees after the answers came.
namespace screenshots {

// A PNG of a test picture: a soft gradient in `tint` with a few bars, `width` × `height`.
engine::ByteBuffer testPicturePng(int width, int height, const QColor& tint);

class ScriptedHost {
 public:
  // Granted permissions, a display and a window to record, two microphones, test pictures
  // for every thumbnail and frame, and success for every other call the screens make.
  ScriptedHost();

  // A capture client on the application's end; the host outlives what it is given to.
  std::shared_ptr<core::MethodChannelCapture> capture() const { return capture_; }
  engine::BinaryMessenger& applicationEnd() { return *messengers_.app; }
  // For a screen that needs other answers.
  testing_support::FakeHost& captureHost() { return captureHost_; }
  testing_support::FakeHost& playerHost() { return playerHost_; }

 private:
  testing_support::MessengerPair messengers_;
  testing_support::FakeHost captureHost_{*messengers_.host, core::kCaptureChannelName};
  testing_support::FakeHost playerHost_{*messengers_.host, core::kPlayerChannelName};
  std::shared_ptr<core::MethodChannelCapture> capture_;
};

}  // namespace screenshots
