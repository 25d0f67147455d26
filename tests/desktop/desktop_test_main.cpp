// The desktop tests run inside one QApplication, on a desktop of their own
// (Xvfb + openbox + trayer) that lives as long as the test program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QStyleFactory>
#include <QTest>
#include <cstdio>
#include <memory>

#include "desktop_fixture.h"

// LeakSanitizer reads these suppressions at start, so leaks reported inside libdbus-1 and
// libfontconfig do not fail the run; `used` keeps the hook from being dropped.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libfontconfig.so\n";
}

namespace lumiglow::testing {
namespace {
DesktopSession* g_desktop = nullptr;
}  // namespace

DesktopSession* Desktop() {
  return g_desktop;
}

// Only standard output comes back, so callers that need error text redirect it themselves; after
// the 10 s limit, whatever was written so far is returned.
std::string RunOnDesktop(const std::string& command) {
  QProcess process;
  process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromStdString(command)});
  process.waitForFinished(10000);
  return process.readAllStandardOutput().toStdString();
}

// QTest::qWait keeps the Qt event loop turning between checks, so windows under test go on
// handling events while this waits.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QTest::qWait(20);
  }
  return true;
}

// The hex form is what xprop -id and wmctrl -i take; an id of 4194311 gives "0x400007".
std::string XId(const QWidget* widget) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx",
                static_cast<unsigned long long>(widget->window()->winId()));
  return text;
}

bool HasWindowIcon(const std::string& x_id) {
  const std::string out = RunOnDesktop("xprop -id " + x_id + " _NET_WM_ICON 2>&1 | head -c 300");
  return out.find("_NET_WM_ICON(CARDINAL)") != std::string::npos &&
         out.find("not found") == std::string::npos;
}

}  // namespace lumiglow::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  // DISPLAY and the platform are set before QApplication exists, because Qt reads them when it is
  // constructed.
  auto desktop = std::make_unique<lumiglow::testing::DesktopSession>();
  lumiglow::testing::g_desktop = desktop.get();
  if (desktop->Failure().empty()) {
    qputenv("DISPLAY", desktop->Display().c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  int result;
  {
    // The inner scope destroys QApplication while the desktop's X server still runs.
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setQuitOnLastWindowClosed(false);
    result = RUN_ALL_TESTS();
  }
  lumiglow::testing::g_desktop = nullptr;
  return result;
}
