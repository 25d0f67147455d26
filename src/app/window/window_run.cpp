#include "app/window/window_run.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/window/app_shell.h"
#include "app/window/program_actions.h"
#include "app/window/show_requests.h"
#include "app/window/stop_signals.h"
#include "app/window/window_web_remote.h"
#include "platform/program_path.h"
#include "platform/single_instance.h"
#include "platform/xdg_autostart.h"
#include "texts/terminal_lines.h"

namespace lumiglow {

int RunWindow(int argc, char** argv, const WindowOptions& options, AppActions* actions) {
  // A stop asked for at any moment of start-up still leaves through the close path.
  CatchStopSignals();
  // 1. Nothing to initialise before the single-instance check on Linux.
  // 2. A second start ends here (after asking us to show the window); a lock
  //    that cannot be had safely does not stop us.
  if (!options.single_instance_held &&
      AcquireSingleInstance("Lumiglow") == InstanceGuard::kAnotherRuns)
    return 0;

  QApplication app(argc, argv);
  ProgramActions program_actions(options.input, options.input_given);
  program_actions.UseDdpForRun(options.ddp);
  AppActions& app_actions = actions != nullptr ? *actions : program_actions;
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setApplicationName(QStringLiteral("Lumiglow"));
  QApplication::setDesktopFileName(QStringLiteral("lumiglow"));

  const std::string program = ProgramPath();
  // The default folder is found anew at each start, as XDG_DATA_HOME says then.
  XdgAutostart autostart(program, options.data_dir_given ? options.data_dir : std::string());
  ShellOptions shell_options;
  shell_options.show_at_start = options.show;
  shell_options.program_folder =
      options.data_dir.empty() ? ProgramFolderOf(program) : options.data_dir + "/";
  AppShell shell(app_actions, autostart, shell_options);
  // Read before the worker starts, as the settings file is.
  std::string web_error;
  const auto web_address = ChooseWebAddress(options.web, web_error);
  if (!web_error.empty()) SayOnTerminal(web_error);
  bool started = false;
  RouteStopSignals(&app, [&shell, &started] {
    if (started) {
      shell.OnCloseRequested();
    } else if (QWidget* box = QApplication::activeModalWidget()) {
      box->close();  // the missing-library message: nothing is saved on that way out
    }
  });
  ShowRequests show_requests("Lumiglow", &app, [&shell] { shell.ShowMainWindow(); });
  if (!shell.StartUp()) return 0;  // no port library: the message was shown, nothing saved
  started = true;
  WindowWebRemote web(shell);
  if (web_address) web.Start(*web_address);
  QApplication::exec();
  return 0;
}

}  // namespace lumiglow
