#include <sys/stat.h>

#include <filesystem>

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "base/files.h"
#include "services/ai_key_store.h"
#include "ui/ai_key/byo_key_panel.h"
#include "ui/kit/themed_button.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

unsigned permissionBits(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

class BYOKeyPanelTest : public testing::Test {
 protected:
  fs::path keyFile() const { return fs::path(folder_.path().toStdString()) / "cfg" / "key"; }

  // A shown panel on the file store; its first read has answered.
  std::unique_ptr<BYOKeyPanel> shownPanel() {
    auto panel = std::make_unique<BYOKeyPanel>(store_);
    EXPECT_TRUE(panel->loading());
    panel->show();
    EXPECT_FALSE(panel->loading());
    return panel;
  }

  static QString status(BYOKeyPanel& panel) {
    return panel.findChild<QLabel*>("byokey-status")->text();
  }
  static QLineEdit& field(BYOKeyPanel& panel) {
    return *panel.findChild<QLineEdit*>("byokey-field");
  }
  static ThemedButton& button(BYOKeyPanel& panel, const char* name) {
    return *panel.findChild<ThemedButton*>(name);
  }
  static void enter(BYOKeyPanel& panel, const QString& text) {
    field(panel).clear();
    QTest::keyClicks(&field(panel), text);
  }

  QTemporaryDir folder_;
  services::FileAiKeyStore store_{keyFile()};
};

TEST_F(BYOKeyPanelTest, IsEmptyUntilItsFirstReadAndALineEndIsNoKey) {
  base::createFolders(keyFile().parent_path());
  base::writeFileAtomically(keyFile(), "\n");
  BYOKeyPanel panel(store_);
  EXPECT_TRUE(panel.findChild<QWidget*>("byokey-panel")->isHidden());
  EXPECT_EQ(panel.sizeHint(), QSize(0, 0));

  panel.show();
  EXPECT_FALSE(panel.loading());
  EXPECT_FALSE(panel.hasKey());
  EXPECT_EQ(status(panel), "Bring your own Claude key");
  EXPECT_TRUE(button(panel, "byokey-clear").isHidden());
  EXPECT_EQ(field(panel).placeholderText(), "sk-ant-…");
  EXPECT_EQ(field(panel).echoMode(), QLineEdit::Password);
}

TEST_F(BYOKeyPanelTest, SavesTheTrimmedKeyOwnerOnlyAndNeverShowsIt) {
  auto panel = shownPanel();
  enter(*panel, "  sk-ant-secret  ");
  QTest::mouseClick(&button(*panel, "byokey-save"), Qt::LeftButton);

  EXPECT_EQ(base::readFile(keyFile()), "sk-ant-secret");
  EXPECT_EQ(permissionBits(keyFile()), 0600u);
  EXPECT_TRUE(panel->hasKey());
  EXPECT_EQ(status(*panel), "AI features active (your key)");
  EXPECT_TRUE(field(*panel).text().isEmpty());
  EXPECT_EQ(field(*panel).placeholderText(), "Enter a new key to replace");
  EXPECT_FALSE(button(*panel, "byokey-clear").isHidden());

  // Shown again later, the panel knows only that there is a key.
  BYOKeyPanel again(store_);
  again.show();
  EXPECT_TRUE(again.hasKey());
  EXPECT_TRUE(field(again).text().isEmpty());
  for (const QLabel* label : again.findChildren<QLabel*>()) {
    EXPECT_FALSE(label->text().contains("secret")) << label->text().toStdString();
  }
}

TEST_F(BYOKeyPanelTest, ReturnSavesAndABlankFieldSavesNothing) {
  auto panel = shownPanel();
  enter(*panel, "   ");
  QTest::keyClick(&field(*panel), Qt::Key_Return);
  QTest::mouseClick(&button(*panel, "byokey-save"), Qt::LeftButton);
  EXPECT_FALSE(fs::exists(keyFile()));
  EXPECT_FALSE(panel->hasKey());
  EXPECT_EQ(field(*panel).text(), "   ");

  enter(*panel, "sk-typed");
  QTest::keyClick(&field(*panel), Qt::Key_Return);
  EXPECT_EQ(base::readFile(keyFile()), "sk-typed");
  EXPECT_TRUE(panel->hasKey());
}

TEST_F(BYOKeyPanelTest, RemoveDeletesTheFileAndSucceedsWhenItIsAlreadyGone) {
  auto panel = shownPanel();
  enter(*panel, "sk-one");
  QTest::mouseClick(&button(*panel, "byokey-save"), Qt::LeftButton);
  QTest::mouseClick(&button(*panel, "byokey-clear"), Qt::LeftButton);
  EXPECT_FALSE(fs::exists(keyFile()));
  EXPECT_FALSE(panel->hasKey());
  EXPECT_EQ(status(*panel), "Bring your own Claude key");
  EXPECT_TRUE(button(*panel, "byokey-clear").isHidden());

  // Another panel removed it meanwhile: this one still shows the key until Remove.
  enter(*panel, "sk-two");
  QTest::keyClick(&field(*panel), Qt::Key_Return);
  fs::remove(keyFile());
  QTest::mouseClick(&button(*panel, "byokey-clear"), Qt::LeftButton);
  EXPECT_FALSE(panel->hasKey());
}

TEST_F(BYOKeyPanelTest, AFailedSaveKeepsTheFieldAndTheStatus) {
  // The key's folder cannot be made where a file stands.
  fs::create_directories(keyFile().parent_path().parent_path());
  base::writeFileAtomically(keyFile().parent_path(), "a file");
  auto panel = shownPanel();
  enter(*panel, "sk-lost");
  QTest::mouseClick(&button(*panel, "byokey-save"), Qt::LeftButton);
  EXPECT_FALSE(panel->hasKey());
  EXPECT_EQ(field(*panel).text(), "sk-lost");
}

}  // namespace
}  // namespace ui
