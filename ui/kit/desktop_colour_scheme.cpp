#include "ui/kit/desktop_colour_scheme.h"

#include <utility>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "ui/kit/guarded.h"

namespace ui {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

constexpr uint kPrefersDark = 1;
constexpr uint kPrefersLight = 2;

// The value inside however many variants hold it: "Read" answers it wrapped twice.
QVariant unwrapped(QVariant value) {
  while (value.userType() == qMetaTypeId<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}

}  // namespace

DesktopColourScheme::DesktopColourScheme(QDBusConnection bus, std::function<void()> changed,
                                         QObject* parent)
    : QObject(parent), bus_(std::move(bus)), changed_(std::move(changed)) {
  if (!bus_.isConnected()) return;
  QDBusMessage read = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                     QStringLiteral("Read"));
  // The bus starts the desktop's portal for the question when it does not run yet.
  read << kGroup << kKey;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(read), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          guarded([this](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            // Whatever the answer, a portal may announce changes. Only now, and after the
            // reply's delivery: a connection refuses to hook signals before it has answered
            // once, and while it delivers a reply.
            QMetaObject::invokeMethod(this, &DesktopColourScheme::listen, Qt::QueuedConnection);
            const QDBusPendingReply<QDBusVariant> reply = *finished;
            // No portal, or one without the setting: the platform's palette decides.
            if (reply.isError()) return;
            take(reply.value().variant());
          }, "desktop colour scheme"));
}

void DesktopColourScheme::listen() {
  // From whichever connection owns the portal's path, rather than by the portal's name,
  // whose owner the bus would have to be asked for first.
  bus_.connect(QString(), kPath, kInterface, QStringLiteral("SettingChanged"), this,
               SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

void DesktopColourScheme::onSettingChanged(const QString& group, const QString& key,
                                           const QDBusVariant& value) {
  if (group == kGroup && key == kKey) take(value.variant());
}

void DesktopColourScheme::take(const QVariant& value) {
  const uint scheme = unwrapped(value).toUInt();
  preference_ = scheme == kPrefersDark    ? std::optional(Brightness::dark)
                : scheme == kPrefersLight ? std::optional(Brightness::light)
                                          : std::nullopt;
  guarded(changed_, "desktop colour scheme")();
}

}  // namespace ui
