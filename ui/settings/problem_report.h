#pragma once

#include <cstdint>

#include <QString>
#include <qcoro/qcorotask.h>

namespace ui {
class AppLocalizations;
}

// The problem report: a mail to support, pre-filled with the build and the system.
namespace ui::settings {

// The build's fixed release instant: 3 August 2026, 00:00 UTC, in milliseconds since the
// Unix epoch.
inline constexpr std::int64_t kBuildReleasedAtMillis = 1'785'715'200'000;

// Where reports go. Settings whose defaults are the built-in values:
// BREVANTA_SUPPORT_EMAIL and BREVANTA_SUPPORT_URL replace them when set and not empty.
struct SupportContacts {
  QString address;  // the mail recipient
  QString page;     // the web page opened when no mail program takes the report

  static SupportContacts fromEnvironment();
};

// The instant's date in the local calendar, "yyyy-MM-dd".
QString buildDate(std::int64_t releasedAtMillis = kBuildReleasedAtMillis);

// "Linux: " and the distribution's name and version as it describes itself
// ("Debian GNU/Linux 12 (bookworm)").
QString platformLine();

// The mail's body, lines joined by line feeds: what happened and what was expected, each
// with two empty lines for the user's words, then the diagnostics.
QString problemReportBody(const AppLocalizations& texts, const QString& buildDate,
                          const QString& platformLine);

// "mailto:<address>?subject=<subject>&body=<body>", subject and body percent-encoded as
// URI components: every UTF-8 byte but the unreserved characters of RFC 3986.
QString problemReportUrl(const QString& address, const QString& subject, const QString& body);

// Opens the report in the user's mail program and waits for xdg-open to end; when that
// fails, opens the support page once instead, without examining the result. Never fails.
QCoro::Task<void> reportProblem(SupportContacts contacts, QString subject, QString body);

}  // namespace ui::settings
