#include "base/desktop_open.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "base/files.h"
#include "support/run_task.h"
#include "support/environment_variable.h"

namespace {

namespace fs = std::filesystem;

// A stand-in xdg-open first on PATH that writes its arguments, one per line, to a file.
TEST(DesktopOpenTest, HandsThePathToXdgOpenAsOneArgument) {
  QTemporaryDir bin;
  ASSERT_TRUE(bin.isValid());
  const fs::path folder = bin.path().toStdString();
  const fs::path script = folder / "xdg-open";
  std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.args.tmp\"\n"
                           "mv \"$0.args.tmp\" \"$0.args\"\n";
  fs::permissions(script, fs::perms(0755));
  const std::string path = std::string(getenv("PATH") ? getenv("PATH") : "");
  const testing_support::EnvironmentVariable onPath("PATH", (folder.string() + ":" + path).c_str());

  const std::string preview = "/tmp/a folder/it's $(true) — preview;.mp4";
  base::openWithDefaultApplication(preview);
  const fs::path args = folder / "xdg-open.args";
  ASSERT_TRUE(testing_support::processEventsUntil([&] { return fs::exists(args); }));
  EXPECT_EQ(base::readFile(args), preview + "\n");
}

}  // namespace
