// The unreadable-effect-file message with the real subsystems behind the
// window: it appears once the window exists, beside it, and the worker cycles
// all the while.
#include <QMessageBox>
#include <QTest>

#include "app/window/program_actions.h"
#include "desktop_fixture.h"
#include "engine/engine.h"
#include "window/window_fixture.h"

namespace lumiglow::testing {
namespace {

QMessageBox* OpenMessage() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QStringLiteral("UserMessage") && w->isVisible())
      return qobject_cast<QMessageBox*>(w);
  }
  return nullptr;
}

TEST(StartupMessageTest, TheWorkerCyclesWhileTheMessageIsOpen) {
  LUMIGLOW_REQUIRE_DESKTOP();
  TempFolder folder{TempFolder::kEnter};  // no effect.sdu
  ProgramActions actions("demo", true);
  RecordingAutostart autostart;
  ShellOptions options;
  options.show_at_start = true;
  options.program_folder = folder.Folder();
  AppShell shell(actions, autostart, options);
  int quits = 0;
  shell.SetQuit([&quits] { ++quits; });
  ASSERT_TRUE(shell.StartUp());       // returns: nothing waited on the message
  EXPECT_EQ(OpenMessage(), nullptr);  // not before the event loop, so never before the window
  ASSERT_TRUE(WaitUntil([] { return OpenMessage() != nullptr; }));
  QMessageBox* box = OpenMessage();
  EXPECT_EQ(box->windowTitle(), Utf8("Ошибка!"));
  EXPECT_EQ(box->text(), Utf8("Файл (*.sdu) не прочитан"));
  EXPECT_FALSE(box->isModal());
  EXPECT_TRUE(shell.Window()->isVisible());
  // The demo has pauses of up to two seconds in which nothing is drawn.
  const uint64_t before = shell.LightEngine().IndicatorsVersion();
  EXPECT_TRUE(WaitUntil([&] { return shell.LightEngine().IndicatorsVersion() > before + 5; },
                        std::chrono::milliseconds(5000)))
      << "the worker must cycle";
  // The same message again (a reload of the random effect) adds no second box.
  shell.OnControlEvent({ctl::kEffectBox});
  QTest::qWait(200);
  int boxes = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    boxes += w->objectName() == QStringLiteral("UserMessage") && w->isVisible();
  EXPECT_EQ(boxes, 1);
  box->close();
}

}  // namespace
}  // namespace lumiglow::testing
