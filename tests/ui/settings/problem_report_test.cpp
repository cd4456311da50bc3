#include "ui/settings/problem_report.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "base/files.h"
#include "support/environment_variable.h"
#include "support/run_task.h"
#include "ui/l10n/app_localizations.h"

namespace ui::settings {
namespace {

namespace fs = std::filesystem;
using testing_support::EnvironmentVariable;

TEST(ProblemReportTest, MailUrlEncodesSubjectAndBodyAsUriComponents) {
  const QString body = problemReportBody(lookupAppLocalizations("en"), "2026-08-03",
                                         "Linux: Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(problemReportUrl("support@brevanta.app", "Brevanta problem report", body),
            "mailto:support@brevanta.app?subject=Brevanta%20problem%20report&body="
            "What%20happened%3A%0A%0A%0AWhat%20I%20expected%3A%0A%0A%0A"
            "---%20diagnostics%20%28edit%20or%20delete%20freely%29%20---%0A"
            "Brevanta%20build%3A%202026-08-03%0A"
            "Linux%3A%20Debian%20GNU%2FLinux%2012%20%28bookworm%29");
  // Every UTF-8 byte outside the unreserved set, and nothing inside it.
  EXPECT_EQ(problemReportUrl("a@b", "問題 ä", "A-z_0.9~+&=?#"),
            "mailto:a@b?subject=%E5%95%8F%E9%A1%8C%20%C3%A4&body=A-z_0.9~%2B%26%3D%3F%23");
}

TEST(ProblemReportTest, BuildDateIsTheReleaseDayInTheLocalCalendar) {
  struct Case {
    const char* zone;
    const char* date;
  };
  for (const Case& c : {Case{"UTC", "2026-08-03"}, Case{"America/New_York", "2026-08-02"},
                        Case{"Asia/Tokyo", "2026-08-03"}}) {
    const EnvironmentVariable zone("TZ", c.zone);
    EXPECT_EQ(buildDate(), c.date) << c.zone;
  }
}

// A stand-in xdg-open first on PATH: it notes each target and fails for mail addresses
// with the status in MAIL_STATUS.
class ReportOpeningTest : public testing::Test {
 protected:
  ReportOpeningTest() {
    std::ofstream(script()) << "#!/bin/sh\necho \"$1\" >> \"$0.calls\"\n"
                               "case \"$1\" in mailto:*) exit \"$MAIL_STATUS\";; esac\n";
    fs::permissions(script(), fs::perms(0755));
  }

  fs::path script() const { return fs::path(bin_.path().toStdString()) / "xdg-open"; }
  std::string calls() const { return base::readFile(script().string() + ".calls"); }

  QTemporaryDir bin_;
  EnvironmentVariable path_{"PATH", (bin_.path().toStdString() + ":" +
                                     (getenv("PATH") ? getenv("PATH") : "")).c_str()};
  SupportContacts contacts_{"help@example.org", "https://example.org/help"};
};

TEST_F(ReportOpeningTest, OpensTheMailAndFallsBackToTheSupportPageOnce) {
  {
    const EnvironmentVariable status("MAIL_STATUS", "0");
    testing_support::runTask(reportProblem(contacts_, "S", "B"));
    EXPECT_EQ(calls(), "mailto:help@example.org?subject=S&body=B\n");
  }
  fs::remove(script().string() + ".calls");
  const EnvironmentVariable status("MAIL_STATUS", "3");
  testing_support::runTask(reportProblem(contacts_, "S", "B"));
  EXPECT_EQ(calls(), "mailto:help@example.org?subject=S&body=B\nhttps://example.org/help\n");
}

TEST(ProblemReportTest, SupportContactsAreSettingsWithBuiltInDefaults) {
  {
    const EnvironmentVariable address("BREVANTA_SUPPORT_EMAIL", nullptr);
    const EnvironmentVariable page("BREVANTA_SUPPORT_URL", "");
    const SupportContacts builtIn = SupportContacts::fromEnvironment();
    EXPECT_EQ(builtIn.address, "support@brevanta.app");
    EXPECT_EQ(builtIn.page, "https://brevanta.app/support");
  }
  const EnvironmentVariable address("BREVANTA_SUPPORT_EMAIL", "help@example.org");
  EXPECT_EQ(SupportContacts::fromEnvironment().address, "help@example.org");
}

}  // namespace
}  // namespace ui::settings
