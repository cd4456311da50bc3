#include "screenshots/scripted_host.h"

#include <cmath>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "tests/support/png_bytes.h"


namespace screenshots {

using engine::Value;
using engine::ValueList;
using engine::ValueMap;

engine::ByteBuffer testPicturePng(int width, int height, const QColor& tint) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, width, height);
  gradient.setColorAt(0, tint.lighter(150));
  gradient.setColorAt(1, tint.darker(130));
  painter.fillRect(image.rect(), gradient);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 90));
  for (int i = 0; i < 4; ++i) {
    painter.drawRoundedRect(QRectF(width * (0.1 + 0.2 * i), height * 0.3, width * 0.12,
                                   height * (0.2 + 0.1 * i)),
                            4, 4);
  }
  painter.end();
  return testing_support::pngBytesOf(image);
}

namespace {

Value source(const char* kind, int id, const char* label) {
  return Value(ValueMap{{"kind", kind}, {"id", id}, {"label", label}});
}

// Ten minutes of sound levels, one per 200 ms, rising and falling like speech; a take that
// is longer shows its last level further on.
engine::Float64List speechLevels() {
  engine::Float64List levels;
  for (int i = 0; i < 3000; ++i) {
    const double t = i * 0.2;
    levels.push_back(std::abs(std::sin(t * 1.7) * std::cos(t * 0.31)) * 0.9);
  }
  return levels;
}

}  // namespace

ScriptedHost::ScriptedHost()
    : capture_(std::make_shared<core::MethodChannelCapture>(*messengers_.app)) {
  captureHost_.replyAlways("permissions",
                           Value(ValueMap{{"screen", true}, {"mic", true}, {"camera", true}}));
  captureHost_.replyAlways("listSources",
                           Value(ValueList{source("display", 1, "DP-1 (1920×1080)"),
                                           source("window", 77, "Terminal — ~/projects")}));
  captureHost_.replyAlways(
      "audioInputs",
      Value(ValueList{Value(ValueMap{{"id", "alsa_input.usb"}, {"label", "USB Microphone"}}),
                      Value(ValueMap{{"id", "alsa_input.pci"}, {"label", "Built-in Audio"}})}));
  captureHost_.replyAlways("sourceThumbnail", Value(testPicturePng(360, 203, QColor(0x4A6FA5))));
  captureHost_.replyAlways("thumbnail", Value(testPicturePng(480, 270, QColor(0x5B8C6E))));
  captureHost_.replyAlways("audioPeaks", Value(speechLevels()));
  captureHost_.replyAlways("recoverParts", Value(ValueList{}));
  for (const char* method : {"setWindow", "systemAudioStandby", "cameraOverlay", "annotate",
                             "cleanDesktop", "requestScreenPermission", "requestMicPermission",
                             "requestCameraPermission", "requestSpeechPermission"}) {
    captureHost_.replyAlways(method, Value(true));
  }
  for (const char* method : {"load", "play", "pause", "seek", "stop"}) {
    playerHost_.replyAlways(method);
  }
}

}  // namespace screenshots
