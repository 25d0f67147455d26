/*
 * Tests the auxiliary windows: text windows that load an RTF file beside a picture, and the LPT
 * wiring scheme window. The checks cover their titles, fixed geometry, read-only text and OK
 * buttons, which report through the callback AuxWindows is built with. Reopening, closing and
 * deferred deletion are followed with QPointer. The shell tests open these windows through tray
 * menu items in the current language, and a last test reads every shipped text through ParseRtf.
 */
#include "app/window/aux_windows.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "texts/rtf_reader.h"
#include "window_fixture.h"

namespace lumiglow::testing {
namespace {

// Seven is counted in bytes of a single-byte text: the ten-letter Ukrainian name is cut to its
// first seven letters in cp1251, where the same letters in UTF-8 would take fourteen bytes.
TEST(LanguagePrefixTest, SevenCharactersAtMost) {
  const struct {
    std::string language, prefix;
  } cases[] = {{"", ""},
               {"Eng", "Eng"},
               {"English", "English"},
               {"Englishxx", "English"},
               {Cp1251FromUtf8("Українська"), Cp1251FromUtf8("Українс")}};
  for (const auto& c : cases) EXPECT_EQ(LanguagePrefix(c.language), c.prefix);
}

// The file name is the language prefix followed by a fixed suffix for each window; an empty
// language gives the bare suffix, and "Englishxx" is first cut to "English".
TEST(LanguagePrefixTest, TextFileNames) {
  EXPECT_EQ(AuxWindows::TextFileName(AuxWindows::kAuthorsWindow, ""), "_avtori.rtf");
  EXPECT_EQ(AuxWindows::TextFileName(AuxWindows::kHelpWindow, ""), "_spravka.rtf");
  EXPECT_EQ(AuxWindows::TextFileName(AuxWindows::kHistoryWindow, ""), "_histori.rtf");
  EXPECT_EQ(AuxWindows::TextFileName(AuxWindows::kHelpWindow, "Englishxx"), "English_spravka.rtf");
}

class AuxWindowsTest : public ::testing::Test {
 protected:
  // The folder is entered, so relative file names the tests write are the ones ShowTextWindow
  // reads.
  TempFolder folder{TempFolder::kEnter};
  // Buttons passed to the callback, in the order they were clicked.
  std::vector<int> oks;
  AuxWindows aux{[this](int button) { oks.push_back(button); }};

  QTextBrowser* Viewer(int window) {
    return aux.Window(window)->findChild<QTextBrowser*>(QStringLiteral("RtfViewer"));
  }
};

TEST_F(AuxWindowsTest, ATextWindowShowsItsPictureAndTheRtfText) {
  // The \par becomes the line break in the expected plain text, and the escaped cp1251 bytes must
  // decode to the expected first line.
  std::ofstream("_spravka.rtf")
      << R"({\rtf1\ansi\ansicpg1251 {\b \'d1\'EF\'F0\'E0\'E2\'EA\'E0}\par line two})";
  aux.ShowTextWindow(AuxWindows::kHelpWindow, Cp1251FromUtf8("Настройки"), "_spravka.rtf");
  QWidget* w = aux.Window(AuxWindows::kHelpWindow);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), Utf8("Настройки"));
  EXPECT_EQ(w->size(), QSize(500, 347));
  EXPECT_TRUE(w->isVisible());
  // With no close button or system menu, only the OK button closes the window.
  EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowSystemMenuHint);
  auto* picture = w->findChild<QLabel*>();
  ASSERT_NE(picture, nullptr);
  // Laid out on a 6-pixel margin: the viewer starts at 172 = 6 + 160 + 6, and the button at y 317
  // = 6 + 305 + 6. Both end at y 341, which leaves 6 below them in the 347-high window.
  EXPECT_EQ(picture->geometry(), QRect(6, 6, 160, 305));
  QTextBrowser* viewer = Viewer(AuxWindows::kHelpWindow);
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->geometry(), QRect(172, 6, 322, 335));
  EXPECT_TRUE(viewer->isReadOnly());
  EXPECT_EQ(viewer->toPlainText(), Utf8("Справка\nline two"));
  auto* ok = w->findChild<QPushButton*>();
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), "OK");
  EXPECT_EQ(ok->geometry(), QRect(46, 317, 80, 24));
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(oks, std::vector<int>{AuxWindows::kHelpOk});
}

// A missing file is not an error: the window still opens, with an empty viewer.
TEST_F(AuxWindowsTest, AMissingTextLeavesTheViewerEmpty) {
  aux.ShowTextWindow(AuxWindows::kAuthorsWindow, "Authors", "_avtori.rtf");
  EXPECT_TRUE(aux.Window(AuxWindows::kAuthorsWindow)->isVisible());
  EXPECT_TRUE(Viewer(AuxWindows::kAuthorsWindow)->toPlainText().isEmpty());
}

// The authors' window and the window's label carry the number --version
// prints, whatever the text file says in its place.
TEST_F(AuxWindowsTest, TheAboutTextCarriesTheProgramsVersion) {
  // The shipped files are copied into the entered folder, and each must show the version followed
  // by a line break, with no placeholder left in the text.
  for (const char* file : {"_avtori.rtf", "English_avtori.rtf"}) {
    std::filesystem::copy_file(std::string(LUMIGLOW_SOURCE_DIR "/assets/") + file, file);
    aux.ShowTextWindow(AuxWindows::kAuthorsWindow, "About", file);
    const QString text = Viewer(AuxWindows::kAuthorsWindow)->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral(" " LUMIGLOW_VERSION "\n"))) << file;
    EXPECT_FALSE(text.contains(QStringLiteral("@VERSION@"))) << file;
  }
  Controls controls;
  EXPECT_EQ(controls.Spec(ctl::kVersionLabel).text, "v." LUMIGLOW_VERSION);
}

TEST_F(AuxWindowsTest, ReopeningReplacesTheWindow) {
  aux.ShowTextWindow(AuxWindows::kHistoryWindow, "History", "_histori.rtf");
  QPointer<QWidget> first = aux.Window(AuxWindows::kHistoryWindow);
  aux.ShowTextWindow(AuxWindows::kHistoryWindow, "History", "_histori.rtf");
  // The old window is deleted later, so posted deferred deletions are run before the pointer is
  // checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  ASSERT_NE(aux.Window(AuxWindows::kHistoryWindow), nullptr);
  EXPECT_TRUE(aux.Window(AuxWindows::kHistoryWindow)->isVisible());
}

// Each window has a label of its own, yet both show the same image.
TEST_F(AuxWindowsTest, TwoTextWindowsKeepTheirOwnPictures) {
  aux.ShowTextWindow(AuxWindows::kHelpWindow, "Help", "_spravka.rtf");
  aux.ShowTextWindow(AuxWindows::kAuthorsWindow, "Authors", "_avtori.rtf");
  auto* a = aux.Window(AuxWindows::kHelpWindow)->findChild<QLabel*>();
  auto* b = aux.Window(AuxWindows::kAuthorsWindow)->findChild<QLabel*>();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_FALSE(a->pixmap().isNull());
  EXPECT_EQ(a->pixmap().toImage(), b->pixmap().toImage());
}

// The button sits at x 246 = 332 - 6 - 80 and y 614 = 6 + 602 + 6, under the 320 by 602 picture.
// CloseWindow clears the window slot.
TEST_F(AuxWindowsTest, TheWiringSchemeWindow) {
  aux.ShowLptSchemeWindow(Cp1251FromUtf8("Схема LPT-светомузыки"));
  QWidget* w = aux.Window(AuxWindows::kLptSchemeWindow);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), Utf8("Схема LPT-светомузыки"));
  EXPECT_EQ(w->size(), QSize(332, 644));
  EXPECT_EQ(w->findChild<QLabel*>()->geometry(), QRect(6, 6, 320, 602));
  auto* ok = w->findChild<QPushButton*>();
  EXPECT_EQ(ok->geometry(), QRect(246, 614, 80, 24));
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(oks, std::vector<int>{AuxWindows::kLptSchemeOk});
  aux.CloseWindow(AuxWindows::kLptSchemeWindow);
  EXPECT_EQ(aux.Window(AuxWindows::kLptSchemeWindow), nullptr);
}

class TextWindowShellTest : public ShellFixture {};

// The files are written after Start, so the text is read when the menu item is chosen. At first
// the box is on the built-in language and the bare file opens; choosing index 0, English, makes
// the next opening read the prefixed file.
TEST_F(TextWindowShellTest, TheMenuOpensTheTextOfTheCurrentLanguage) {
  actions.languages = {"English"};
  Start();
  std::ofstream("English_histori.rtf") << R"({\rtf1 English history})";
  std::ofstream("_histori.rtf") << R"({\rtf1 built-in history})";
  shell->OnMenuItem(TrayIcon::kHistoryItem);
  QWidget* w = shell->Aux().Window(AuxWindows::kHistoryWindow);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), Utf8("История"));
  EXPECT_EQ(w->findChild<QTextBrowser*>()->toPlainText(), "built-in history");
  shell->Ui().SetState(ctl::kLanguageBox, 0);
  shell->OnMenuItem(TrayIcon::kHistoryItem);
  w = shell->Aux().Window(AuxWindows::kHistoryWindow);
  EXPECT_EQ(w->findChild<QTextBrowser*>()->toPlainText(), "English history");
  // OK closes and clears this window without quitting the program.
  QTest::mouseClick(w->findChild<QPushButton*>(), Qt::LeftButton);
  EXPECT_EQ(shell->Aux().Window(AuxWindows::kHistoryWindow), nullptr);
  EXPECT_EQ(quits, 0);
}

// The window manager's close button (or any close request) on an auxiliary
// window closes that window alone; the program, its settings and outputs stay.
TEST_F(TextWindowShellTest, ClosingAnAuxiliaryWindowOtherwiseClosesOnlyIt) {
  // Actions are cleared after opening, so any call the close made would show.
  Start();
  shell->OnMenuItem(TrayIcon::kLptSchemeItem);
  shell->OnMenuItem(TrayIcon::kHelpItem);
  actions.Clear();
  QPointer<QWidget> scheme = shell->Aux().Window(AuxWindows::kLptSchemeWindow);
  scheme->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(scheme.isNull());
  EXPECT_EQ(shell->Aux().Window(AuxWindows::kLptSchemeWindow), nullptr);
  EXPECT_NE(shell->Aux().Window(AuxWindows::kHelpWindow), nullptr);
  EXPECT_EQ(quits, 0);
  EXPECT_TRUE(actions.calls.empty());
  // It opens again as new.
  shell->OnMenuItem(TrayIcon::kLptSchemeItem);
  EXPECT_TRUE(shell->Aux().Window(AuxWindows::kLptSchemeWindow)->isVisible());
}

// The shipped texts: every one reads as RTF into real text.
TEST(ShippedTextsTest, HelpHistoryAndAuthorsInBothLanguages) {
  // Runs of every paragraph are joined; each text must exceed 400 bytes and contain its marker.
  const struct {
    const char* file;
    const char* must_contain;
  } texts[] = {{"_spravka.rtf", "Порог"},
               {"_histori.rtf", LUMIGLOW_VERSION},
               {"_avtori.rtf", "Lumiglow"},
               {"English_spravka.rtf", "threshold"},
               {"English_histori.rtf", LUMIGLOW_VERSION},
               {"English_avtori.rtf", "Lumiglow"}};
  for (const auto& t : texts) {
    SCOPED_TRACE(t.file);
    std::ifstream file(std::string(LUMIGLOW_SOURCE_DIR "/assets/") + t.file, std::ios::binary);
    ASSERT_TRUE(file);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    std::string text;
    for (const auto& paragraph : ParseRtf(bytes).paragraphs) {
      for (const auto& run : paragraph.runs) text += run.text;
    }
    EXPECT_GT(text.size(), 400u);
    EXPECT_NE(text.find(t.must_contain), std::string::npos);
  }
}

}  // namespace
}  // namespace lumiglow::testing
