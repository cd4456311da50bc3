#pragma once

#include <functional>
#include <optional>

#include <QDBusConnection>
#include <QObject>

#include "ui/kit/tokens.h"

class QDBusVariant;

namespace ui {

// The desktop's preference of light or dark as the XDG desktop portal publishes it on the
// session bus: the setting "color-scheme" of "org.freedesktop.appearance" (1 prefers dark,
// 2 prefers light, 0 states none). Qt 6.4 reads no such setting, and the generic platform
// theme of this desktop never reports a change, so the portal is asked when this is made
// and followed from then on. Without a bus or a portal it knows nothing and stays quiet.
// Main thread only.
class DesktopColourScheme final : public QObject {
  Q_OBJECT

 public:
  // `changed` runs whenever the preference may have changed: when the portal first
  // answers, and on each change it announces.
  DesktopColourScheme(QDBusConnection bus, std::function<void()> changed,
                      QObject* parent = nullptr);

  // What the desktop prefers; nothing until the portal answered, without a portal, or when
  // it states no preference.
  std::optional<Brightness> preference() const { return preference_; }

 private slots:
  void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

 private:
  void listen();
  void take(const QVariant& value);

  QDBusConnection bus_;
  std::function<void()> changed_;
  std::optional<Brightness> preference_;
};

}  // namespace ui
