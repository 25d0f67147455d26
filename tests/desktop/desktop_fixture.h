// What the desktop tests share: the desktop the test program started, and
// small helpers to look at it as the window manager and other programs do.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <chrono>
#include <functional>
#include <string>

#include "desktop_session.h"
#include "missing_tool.h"

namespace lumiglow::testing {

// The desktop of this test program run; null while only listing the tests.
DesktopSession* Desktop();

#define LUMIGLOW_REQUIRE_DESKTOP()                                          \
  do {                                                                      \
    if (!Desktop() || !Desktop()->Failure().empty())                        \
      LUMIGLOW_SKIP_WITHOUT_TOOL()                                          \
          << "no desktop: " << (Desktop() ? Desktop()->Failure() : "none"); \
  } while (0)

// Runs a command through the shell on the desktop; its standard output.
std::string RunOnDesktop(const std::string& command);

// Processes events until `done` holds or `timeout` passes; the final answer.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

// The X window id of a widget's top-level window, in hex as xprop takes it.
std::string XId(const QWidget* widget);

// Whether the X window carries a _NET_WM_ICON with at least one picture.
bool HasWindowIcon(const std::string& x_id);

}  // namespace lumiglow::testing
