/*
 * Starts a private X desktop for the GUI tests. It checks that the needed programs are on PATH,
 * starts Xvfb, which picks its own display number and reports it through a pipe, then starts
 * openbox and trayer and polls X properties until each is up. The first failure is stored in
 * failure_ and ends the constructor early. Spawn hands display_ to each child as DISPLAY, and the
 * destructor stops every child it started in reverse order.
 */
#include "desktop_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace lumiglow::testing {
namespace {

// Walks PATH one entry at a time: "/usr/bin:/bin" tries "/usr/bin", then "/bin", and stops once
// start is 14. With no PATH set it searches "/usr/bin:/bin".
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    if (access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

// A window manager that follows the standard announces itself on the root.
bool WindowManagerRuns(const std::string& display) {
  // Each poll opens a fresh connection; a property holding exactly one window means a window
  // manager has announced itself.
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found =
      XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False),
                         0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      count == 1;
  if (data) XFree(data);
  XCloseDisplay(x);
  return found;
}

bool TrayHostRuns(const std::string& display) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  // A tray host owns the selection named after the screen number, such as _NET_SYSTEM_TRAY_S0.
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x));
  const bool owned = XGetSelectionOwner(x, XInternAtom(x, name.c_str(), False)) != None;
  XCloseDisplay(x);
  return owned;
}

}  // namespace

std::string MissingDesktopPrograms() {
  std::string missing;
  // Builds a space-separated list of every program not found, so one message names them all.
  for (const char* program : {"Xvfb", "openbox", "trayer", "xprop", "wmctrl", "xdotool"}) {
    if (!OnPath(program)) missing += std::string(missing.empty() ? "" : " ") + program;
  }
  return missing;
}

// The argument pointers are built before fork from a copy, since execvp needs mutable char*. In
// the child, the standard streams go to /dev/null, and display_fd becomes fd 3 for Xvfb's
// -displayfd 3. The child exits with 127 when exec fails. The parent records each pid so the
// destructor can stop it.
pid_t DesktopSession::Spawn(const std::vector<std::string>& argv, int display_fd) {
  std::vector<std::string> copy = argv;
  std::vector<char*> args;
  for (std::string& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    if (display_fd >= 0) dup2(display_fd, 3);
    if (!display_.empty()) setenv("DISPLAY", display_.c_str(), 1);
    execvp(args[0], args.data());
    _exit(127);
  }
  if (pid > 0) children_.push_back(pid);
  return pid;
}

// Polls every 20 ms for up to 10 seconds; on timeout the reason goes into failure_.
bool DesktopSession::WaitFor(const char* what, bool (*ready)(const std::string&)) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ready(display_)) {
    if (std::chrono::steady_clock::now() > deadline) {
      failure_ = std::string(what) + " did not start on " + display_;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

DesktopSession::DesktopSession() {
  if (const std::string missing = MissingDesktopPrograms(); !missing.empty()) {
    failure_ = "missing " + missing + " (scripts/install-deps.sh --test installs them)";
    return;
  }
  // Xvfb picks a free display itself and writes its number to fd 3.
  int fds[2];
  if (pipe(fds) != 0) {
    failure_ = "no pipe";
    return;
  }
  // -noreset keeps the server running when its last client disconnects between tests.
  Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-noreset", "-nolisten", "tcp"},
        fds[1]);
  // The parent closes its write end so that the read loop ends when Xvfb exits. Each byte then
  // waits up to 10 seconds, until a newline ends the number.
  close(fds[1]);
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&wait, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    failure_ = "Xvfb did not start";
    return;
  }
  // display_ must be set here, before openbox and trayer are spawned, because Spawn passes it to
  // them as DISPLAY.
  display_ = ":" + number;
  Spawn({"openbox"});
  if (!WaitFor("openbox", WindowManagerRuns)) return;
  Spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
         "--height", "24"});
  // The result is not checked here; a timeout still leaves its reason in failure_.
  WaitFor("trayer", TrayHostRuns);
}

DesktopSession::~DesktopSession() {
  // Stops the children in reverse start order, so Xvfb goes last, and reaps each one.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    kill(*it, SIGTERM);
    waitpid(*it, nullptr, 0);
  }
}

}  // namespace lumiglow::testing
