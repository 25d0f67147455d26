/*
 * Checks the tray icon's context menu by reading it back through Entries as text and item number,
 * first with the built-in texts and then with a replacement set passed to RebuildMenu. Triggering
 * an action hands its item number to the first TrayIcon callback, so a recording vector shows
 * which items fired and in what order. A started ShellFixture shows that an offered web remote
 * adds an entry that survives a rebuild and opens its address through the shell's open-url hook.
 */
#include "app/window/tray_icon.h"

#include <QAction>

#include "settings/languages.h"
#include "window_fixture.h"

namespace lumiglow::testing {
namespace {

struct Entry {
  QString text;
  int item;  // 0 for a submenu, -1 for a separator
};

// Reads the actions in menu order and tests for a separator first; plain actions carry their item
// number in data(). A submenu's own actions are not listed, so the tests call Entries again on
// actions()[2]->menu().
std::vector<Entry> Entries(QMenu* menu) {
  std::vector<Entry> entries;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator())
      entries.push_back({QString(), -1});
    else if (a->menu())
      entries.push_back({a->text(), 0});
    else
      entries.push_back({a->text(), a->data().toInt()});
  }
  return entries;
}

TEST(TrayIconTest, TheMenuHasItsItemsInOrderWithTheBuiltInTexts) {
  std::vector<int> chosen;
  TrayIcon tray([&](int item) { chosen.push_back(item); }, [] {});
  tray.RebuildMenu(BuiltInTrayMenu());
  const auto top = Entries(tray.Menu());
  // Index 2 is the submenu (item 0) and index 4 the separator, so the submenu's three items are
  // checked separately below.
  ASSERT_EQ(top.size(), 6u);
  EXPECT_EQ(top[0].text, Utf8("Развернуть"));
  EXPECT_EQ(top[0].item, 1);
  EXPECT_EQ(top[1].text, Utf8("Свернуть"));
  EXPECT_EQ(top[1].item, 2);
  EXPECT_EQ(top[2].text, Utf8("Справка"));
  EXPECT_EQ(top[2].item, 0);
  EXPECT_EQ(top[3].text, Utf8("О программе"));
  EXPECT_EQ(top[3].item, 6);
  EXPECT_EQ(top[4].item, -1);
  EXPECT_EQ(top[5].text, Utf8("Выход"));
  EXPECT_EQ(top[5].item, 10);
  const auto help = Entries(tray.Menu()->actions()[2]->menu());
  ASSERT_EQ(help.size(), 3u);
  EXPECT_EQ(help[0].text, Utf8("Справка по настройкам"));
  EXPECT_EQ(help[0].item, 3);
  EXPECT_EQ(help[1].text, Utf8("Схема LPT-светомузыки"));
  EXPECT_EQ(help[1].item, 4);
  EXPECT_EQ(help[2].text, Utf8("История"));
  EXPECT_EQ(help[2].item, 5);
  tray.Menu()->actions()[5]->trigger();
  tray.Menu()->actions()[2]->menu()->actions()[1]->trigger();
  // The callback sees items in trigger order: the last top-level entry first, then the submenu's
  // second.
  EXPECT_EQ(chosen, (std::vector<int>{10, 4}));
  EXPECT_EQ(tray.Icon().toolTip(), "Lumiglow");
  EXPECT_FALSE(tray.Icon().icon().isNull());
}

TEST(TrayIconTest, ALanguageBuildsTheMenuAnew) {
  TrayIcon tray([](int) {}, [] {});
  tray.RebuildMenu(BuiltInTrayMenu());
  const QMenu* old_menu = tray.Menu();
  tray.RebuildMenu(
      {"Show", "Hide", "Help", "Settings", "LPT scheme", "History", "About", "Exit", "Remote"});
  // RebuildMenu makes a new QMenu rather than relabelling the old one; old_menu is only compared
  // here and never used.
  EXPECT_NE(tray.Menu(), old_menu);
  // The new menu also becomes the icon's context menu, so the icon never keeps the replaced one.
  EXPECT_EQ(tray.Icon().contextMenu(), tray.Menu());
  const auto top = Entries(tray.Menu());
  ASSERT_EQ(top.size(), 6u);
  EXPECT_EQ(top[0].text, "Show");
  EXPECT_EQ(top[5].text, "Exit");
  EXPECT_EQ(Entries(tray.Menu()->actions()[2]->menu())[1].text, "LPT scheme");
}

// While the web remote runs the menu offers it, after Hide, in every language;
// choosing it opens the remote's address with its token in the browser.
using TrayRemoteTest = ShellFixture;
TEST_F(TrayRemoteTest, TheRunningRemoteIsOfferedAndOpensWithItsToken) {
  Start();
  std::vector<QString> opened;
  shell->SetOpenUrl([&opened](const QString& url) { opened.push_back(url); });
  TrayIcon& tray = *shell->Tray();
  EXPECT_EQ(Entries(tray.Menu()).size(), 6u);  // no remote, no item
  shell->OfferWebRemote("http://127.0.0.1:8080/?token=abc");
  auto top = Entries(tray.Menu());
  // The remote entry sits at index 2, so the count grows from six to seven.
  ASSERT_EQ(top.size(), 7u);
  EXPECT_EQ(top[2].text, Utf8("Пульт в браузере"));
  EXPECT_EQ(top[2].item, TrayIcon::kRemoteItem);
  TrayMenuTexts english = BuiltInTrayMenu();
  english.remote = "Web remote in the browser";
  // The remote stays offered across the rebuild, so its entry keeps its place and takes the new
  // text.
  tray.RebuildMenu(english);
  top = Entries(tray.Menu());
  ASSERT_EQ(top.size(), 7u);
  EXPECT_EQ(top[2].text, "Web remote in the browser");
  tray.Menu()->actions()[2]->trigger();
  EXPECT_EQ(opened, std::vector<QString>{"http://127.0.0.1:8080/?token=abc"});
  // The address reaches the hook unchanged, token included, and choosing the remote never calls
  // the quit callback.
  EXPECT_EQ(quits, 0);
}

TEST(TrayIconTest, TheIconAppearsOnlyWithANotificationArea) {
  TrayIcon tray([](int) {}, [] {});
  tray.Add();
  // Holds with or without a notification area: after Add the icon is visible exactly when
  // Available reports one.
  EXPECT_EQ(tray.Icon().isVisible(), TrayIcon::Available());
}

}  // namespace
}  // namespace lumiglow::testing
