// The sound-source box with the real sound server behind it: it lists a null
// sink's monitor, the lamps follow what is played there once the user chooses
// it, and the choice is kept in setting.dat.
#include <QDir>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/window/program_actions.h"
#include "desktop_fixture.h"
#include "engine/engine.h"
#include "integration/pulse_helpers.h"
#include "missing_tool.h"
#include "temp_folder.h"
#include "window/window_fixture.h"

namespace lumiglow::testing {
namespace {

class SourceBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LUMIGLOW_REQUIRE_DESKTOP();
    if (!ServerAnswers())
      LUMIGLOW_SKIP_WITHOUT_TOOL() << "no Pulse server (scripts/start-pulse.sh starts one)";
    ASSERT_TRUE(sink.Load());
    // No effect file: nothing plays in silence, so a lit lamp is sound heard.
  }
  void TearDown() override { shell.reset(); }

  void Start(const std::string& input, bool given) {
    actions = std::make_unique<ProgramActions>(input, given);
    ShellOptions options;
    options.start_worker = false;  // the test runs the cycles
    options.program_folder = folder.Folder();
    shell = std::make_unique<AppShell>(*actions, autostart, options);
    shell->SetQuit([] {});
    ASSERT_TRUE(shell->StartUp());
    box = qobject_cast<QComboBox*>(shell->Window()->Control(ctl::kSourceBox));
    ASSERT_NE(box, nullptr);
    // The manual mode at its lowest thresholds.
    Controls& controls = shell->Ui();
    controls.SetState(ctl::kModeBox, kModeManual);
    shell->OnControlEvent({ctl::kModeBox});
    for (int c = 1; c <= 18; ++c) controls.SetState(ctl::ThresholdBar(c), 0);
  }
  // The entry whose text names `name`, waiting for the background listing.
  int EntryNaming(const std::string& name) {
    int index = -1;
    WaitUntil(
        [&] {
          index = box->findText(QString::fromStdString(name), Qt::MatchContains);
          return index >= 0;
        },
        std::chrono::milliseconds(5000));
    return index;
  }
  bool AnyLampLit() {
    for (int c = 1; c <= 18; ++c) {
      if (shell->LightEngine().State().ChannelStates[c] == 1) return true;
    }
    return false;
  }
  // Runs worker cycles for up to `timeout`; true as soon as a lamp is lit.
  bool LampsLightWithin(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      shell->LightEngine().WorkerCycle();
      if (AnyLampLit()) return true;
      QTest::qWait(50);
    }
    return false;
  }
  QString Tooltip() { return box->toolTip(); }

  TempFolder folder{TempFolder::kEnter};
  NullSink sink{UniqueName("lumiglow_box")};
  std::unique_ptr<ProgramActions> actions;
  RecordingAutostart autostart;
  std::unique_ptr<AppShell> shell;
  QComboBox* box = nullptr;
};

TEST_F(SourceBoxTest, ChoosingAMonitorMakesTheLampsFollowWhatPlaysThereAndIsKept) {
  // The run starts on a source that is not there: kept in its place, marked absent.
  const std::string absent = UniqueName("lumiglow_gone") + ".monitor";
  std::ofstream("setting.dat") << "INPUT = pulse:" << absent << "\r\n";
  Start("default", false);
  const int absent_entry = EntryNaming(absent);
  ASSERT_GE(absent_entry, 0);
  EXPECT_EQ(box->currentIndex(), absent_entry);
  EXPECT_TRUE(box->itemText(absent_entry).endsWith(Utf8("(нет)")));
  EXPECT_EQ(box->itemText(0), Utf8("Вход по умолчанию"));
  EXPECT_EQ(box->itemText(1), Utf8("Что звучит (монитор выхода)"));
  EXPECT_TRUE(WaitUntil([&] { return Tooltip().contains(Utf8("источник отсутствует")); }))
      << qPrintable(Tooltip());

  TonePlayer tone(sink.Name(), 1000, 0.5);
  ASSERT_TRUE(tone.Playing());
  // A null sink renders in blocks of up to two seconds until some stream asks
  // for less (and finishes the block under way first); a sound card is driven by
  // its short period. This recorder puts the null sink in a card's shape, so the
  // time measured is the program's own.
  Subprocess card_pace({"parec", "--latency-msec=10", "-d", sink.Monitor(), "/dev/null"});
  EXPECT_FALSE(LampsLightWithin(std::chrono::milliseconds(2500)));

  const int entry = EntryNaming(sink.Monitor());
  ASSERT_GE(entry, 0);
  const auto chosen = Clock::now();
  ChooseItem(box, entry);
  EXPECT_TRUE(LampsLightWithin(std::chrono::milliseconds(1000)));
  std::printf(
      "lamps followed the new source after %lld ms\n",
      static_cast<long long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - chosen).count()));
  EXPECT_NE(ReadText("setting.dat").find("INPUT = pulse:" + sink.Monitor() + "\r\n"),
            std::string::npos);
  EXPECT_TRUE(WaitUntil([&] { return Tooltip().contains(Utf8("слушаю")); }))
      << qPrintable(Tooltip());
  // The absent source was only kept while it was the choice.
  EXPECT_TRUE(WaitUntil(
      [&] { return box->findText(QString::fromStdString(absent), Qt::MatchContains) < 0; }));
}

TEST_F(SourceBoxTest, AnAbsentSourceIsUsedAsSoonAsItAppears) {
  NullSink later(UniqueName("lumiglow_later"));
  later.Unload();  // it comes later
  std::ofstream("setting.dat") << "INPUT = pulse:" << later.Monitor() << "\r\n";
  Start("default", false);
  ASSERT_GE(EntryNaming(later.Monitor()), 0);
  EXPECT_TRUE(WaitUntil([&] { return Tooltip().contains(Utf8("источник отсутствует")); }));
  ASSERT_TRUE(later.Load());
  EXPECT_TRUE(WaitUntil([&] { return Tooltip().contains(Utf8("слушаю")); },
                        std::chrono::milliseconds(5000)))
      << qPrintable(Tooltip());
  EXPECT_TRUE(WaitUntil([&] { return !box->currentText().endsWith(Utf8("(нет)")); },
                        std::chrono::milliseconds(5000)));
  TonePlayer tone(later.Name(), 1000, 0.5);
  // A fresh null sink may finish a block of up to two seconds first.
  EXPECT_TRUE(LampsLightWithin(std::chrono::milliseconds(3500)));
  // Nothing was chosen in the box: the file keeps what it had.
  shell->OnCloseRequested();
  EXPECT_NE(ReadText("setting.dat").find("INPUT = pulse:" + later.Monitor() + "\r\n"),
            std::string::npos);
}

TEST_F(SourceBoxTest, TheCommandLineHoldsForTheRunAndIsNotSaved) {
  std::ofstream("setting.dat") << "INPUT = pulse:" << sink.Monitor() << "\r\n";
  Start("monitor", true);
  EXPECT_EQ(box->currentIndex(), 1);
  EXPECT_TRUE(Tooltip().contains(Utf8("задан в командной строке")));
  shell->OnCloseRequested();
  EXPECT_NE(ReadText("setting.dat").find("INPUT = pulse:" + sink.Monitor() + "\r\n"),
            std::string::npos);
}

TEST_F(SourceBoxTest, AFirstStartListensToWhatIsPlaying) {
  Start("default", false);  // no setting.dat; the server has outputs
  EXPECT_EQ(box->currentIndex(), 1);
  EXPECT_EQ(ReadText("setting.dat").find("INPUT"), std::string::npos);
}

// Pictures of the widened window with the list of sources open, in Russian
// and in English, kept in the build folder for people to look at.
TEST_F(SourceBoxTest, ScreenshotsOfTheWidePanelInBothLanguages) {
  std::filesystem::copy_file(LUMIGLOW_SOURCE_DIR "/assets/English.lng", "English.lng");
  // An empty Language: the built-in Russian texts first, whatever the locale.
  std::ofstream("setting.dat") << "INPUT = pulse:" << sink.Monitor() << "\r\nX_form = 40\r\n"
                               << "Y_form = 40\r\nLanguage = \r\n";
  TonePlayer tone(sink.Name(), 1000, 0.5);
  Subprocess card_pace({"parec", "--latency-msec=10", "-d", sink.Monitor(), "/dev/null"});
  Start("default", false);
  MainWindow* window = shell->Window();
  window->ToggleWidth();
  shell->ShowMainWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  ASSERT_GE(EntryNaming(sink.Monitor()), 0);
  ASSERT_TRUE(QDir().mkpath(LUMIGLOW_ARTIFACT_DIR));
  for (const char* language : {"ru", "en"}) {
    if (std::string(language) == "en")
      ChooseItem(qobject_cast<QComboBox*>(window->Control(ctl::kLanguageBox)),
                 qobject_cast<QComboBox*>(window->Control(ctl::kLanguageBox))->findText("English"));
    EXPECT_TRUE(LampsLightWithin(std::chrono::milliseconds(3000)));
    window->RefreshIndicators();
    QTest::qWait(600);  // the tooltip's state, the indicators
    const QString base = QStringLiteral(LUMIGLOW_ARTIFACT_DIR "/source_box_%1").arg(language);
    EXPECT_TRUE(window->screen()->grabWindow(window->winId()).save(base + ".png"));
    box->showPopup();
    QTest::qWait(300);
    // The window and the open list below it, as the screen shows them.
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(window->screen()
                    ->grabWindow(0, frame.x(), frame.y(), frame.width() + 60, frame.height() + 160)
                    .save(base + "_list.png"));
    box->hidePopup();
    std::printf("screenshot: %s.png (tooltip: %s)\n", qPrintable(base),
                qPrintable(Tooltip().replace('\n', " | ")));
  }
}

}  // namespace
}  // namespace lumiglow::testing
