// What a window manager does to the program's windows: its close button on an
// auxiliary window, the icons it shows in task bars and switchers, its placing
// of a window that appears, and Qt's own dialog texts in the program's language.
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "app/window/window_messages.h"
#include "desktop_fixture.h"
#include "window/window_fixture.h"

namespace lumiglow::testing {
namespace {

class WindowManagerTest : public ShellFixture {
 protected:
  void SetUp() override { LUMIGLOW_REQUIRE_DESKTOP(); }
  bool Saved(const std::string& call) {
    return std::find(actions.calls.begin(), actions.calls.end(), call) != actions.calls.end();
  }
};

// openbox still draws a close button on the auxiliary windows; using it (or
// any close request) closes that window, never the program.
TEST_F(WindowManagerTest, ItsCloseOnAnAuxiliaryWindowClosesOnlyThatWindow) {
  Start();
  shell->OnMenuItem(TrayIcon::kHelpItem);
  shell->OnMenuItem(TrayIcon::kLptSchemeItem);
  QWidget* help = shell->Aux().Window(AuxWindows::kHelpWindow);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shell->Aux().Window(AuxWindows::kLptSchemeWindow)));
  actions.Clear();
  RunOnDesktop("wmctrl -i -c " + XId(help));
  EXPECT_TRUE(WaitUntil([&] { return shell->Aux().Window(AuxWindows::kHelpWindow) == nullptr; }));
  QTest::qWait(200);
  EXPECT_EQ(quits, 0);
  EXPECT_TRUE(actions.calls.empty());
  EXPECT_NE(shell->Aux().Window(AuxWindows::kLptSchemeWindow), nullptr);
}

TEST_F(WindowManagerTest, EveryTopLevelWindowCarriesTheProgramsIcon) {
  actions.early = {40, 60, 0, 0};
  Start();
  shell->ShowMainWindow();
  for (int item : {TrayIcon::kHelpItem, TrayIcon::kLptSchemeItem, TrayIcon::kHistoryItem,
                   TrayIcon::kAboutItem})
    shell->OnMenuItem(item);
  WindowMessages messages(shell->Window());
  messages.ShowMessage(MessageIcon::kError, "Error", "File (*.sdu) not read");
  auto* colours = new QColorDialog();
  colours->setAttribute(Qt::WA_DeleteOnClose);
  colours->show();
  auto* files = new QFileDialog(nullptr, QStringLiteral("Open file"));
  files->setOption(QFileDialog::DontUseNativeDialog);
  files->setAttribute(Qt::WA_DeleteOnClose);
  files->show();
  QTest::qWait(300);  // the queued message box
  int windows = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup) continue;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_TRUE(HasWindowIcon(XId(w)))
        << qPrintable(w->windowTitle()) << " " << w->metaObject()->className();
    ++windows;
  }
  EXPECT_GE(windows, 8);  // main, four auxiliary, message, colour chooser, file dialog
  colours->close();
  files->close();
}

TEST_F(WindowManagerTest, PlacingAWindowThatAppearsIsNoMoveButTheUsersMoveIs) {
  actions.early = {300, 200, 0, 0};
  Start();
  shell->ShowMainWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shell->Window()));
  QTest::qWait(1200);  // openbox frames and places it
  EXPECT_FALSE(Saved("SaveWindowPosition"));
  shell->HideMainWindow();
  QTest::qWait(100);
  shell->ShowMainWindow();  // placed anew when it comes back from the tray
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shell->Window()));
  QTest::qWait(1200);
  EXPECT_FALSE(Saved("SaveWindowPosition"));
  // The user moves it (the window manager's move, as a drag of the title bar).
  RunOnDesktop("wmctrl -i -r " + XId(shell->Window()) + " -e 0,420,330,-1,-1");
  EXPECT_TRUE(WaitUntil([&] { return Saved("SaveWindowPosition"); }));
}

// Qt's standard buttons and dialogs in the program's language.
TEST_F(WindowManagerTest, QtsOwnTextsFollowTheLanguage) {
  std::filesystem::copy_file(LUMIGLOW_SOURCE_DIR "/assets/English.lng", "English.lng");
  actions.languages = {"English"};
  Start();
  auto cancel_text = [] {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Cancel);
    return box.button(QMessageBox::Cancel)->text();
  };
  EXPECT_TRUE(shell->QtDialogsInRussian());
  EXPECT_EQ(cancel_text(), Utf8("Отмена"));
  EXPECT_EQ(QColorDialog().windowTitle(), Utf8("Выбор цвета"));
  ChooseItem(Widget<QComboBox>(ctl::kLanguageBox), 0);  // English
  EXPECT_FALSE(shell->QtDialogsInRussian());
  EXPECT_EQ(cancel_text(), QStringLiteral("Cancel"));
  EXPECT_EQ(QColorDialog().windowTitle(), QStringLiteral("Select Color"));
}

}  // namespace
}  // namespace lumiglow::testing
