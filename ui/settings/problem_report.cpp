/*
 * Assembles the problem-report mail: support contacts from the environment or built-in defaults, a
 * body with the build date and platform line, and a mailto URL that the report coroutine opens,
 * falling back to the support page when no mail program takes it.
 */
#include "ui/settings/problem_report.h"

#include <QDateTime>
#include <QStringList>
#include <QSysInfo>
#include <QUrl>

#include "base/desktop_open.h"
#include "ui/l10n/app_localizations.h"
#include "ui/l10n/contact_addresses.h"

namespace ui::settings {
namespace {

const QString kBuiltInSupportPage = QStringLiteral("https://brevanta.app/support");

// An empty value counts as unset, so the fallback is used.
QString setting(const char* variable, const QString& fallback) {
  const QString configured = qEnvironmentVariable(variable);
  return configured.isEmpty() ? fallback : configured;
}

QString percentEncoded(const QString& text) {
  // Qt leaves exactly RFC 3986's unreserved characters as they are.
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

}  // namespace

SupportContacts SupportContacts::fromEnvironment() {
  return {
      .address = setting("BREVANTA_SUPPORT_EMAIL", QString::fromUtf8(supportEmailAddress)),
      .page = setting("BREVANTA_SUPPORT_URL", kBuiltInSupportPage),
  };
}

// The date is taken in the local time zone, so it can fall a day before or after the UTC date.
QString buildDate(std::int64_t releasedAtMillis) {
  return QDateTime::fromMSecsSinceEpoch(releasedAtMillis, Qt::LocalTime)
      .date()
      .toString(Qt::ISODate);
}

QString platformLine() { return QStringLiteral("Linux: ") + QSysInfo::prettyProductName(); }

QString problemReportBody(const AppLocalizations& texts, const QString& buildDate,
                          const QString& platformLine) {
  // Nine lines: each prompt is followed by two empty lines for the user's words, then the
  // diagnostics header, the build and the platform.
  return QStringList{texts.emailWhatHappened(),
                     QString(),
                     QString(),
                     texts.emailWhatExpected(),
                     QString(),
                     QString(),
                     texts.emailDiagHeader(),
                     QStringLiteral("Brevanta build: ") + buildDate,
                     platformLine}
      .join(QLatin1Char('\n'));
}

QString problemReportUrl(const QString& address, const QString& subject, const QString& body) {
  // The address goes in as given; only subject and body are encoded, so spaces and line feeds
  // become %20 and %0A.
  return QStringLiteral("mailto:") + address + QStringLiteral("?subject=") +
         percentEncoded(subject) + QStringLiteral("&body=") + percentEncoded(body);
}

QCoro::Task<void> reportProblem(SupportContacts contacts, QString subject, QString body) {
  const std::string mail = problemReportUrl(contacts.address, subject, body).toStdString();
  // A true result means the mail program took the report and the page is not opened.
  if (co_await base::openWithDefaultApplicationAndWait(mail)) co_return;
  co_await base::openWithDefaultApplicationAndWait(contacts.page.toStdString());
}

}  // namespace ui::settings
