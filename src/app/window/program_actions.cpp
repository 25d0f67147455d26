#include "app/window/program_actions.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include "app/core/source_chooser.h"

namespace lumiglow {
namespace {

// Hidden in the tray nobody reads the list: the server is not asked then.
bool AnyWindowShown() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible() && window->type() == Qt::Window) return true;
  }
  return false;
}

CoreActionsOptions WindowOptions(std::string input, bool input_given, UserMessages& messages) {
  CoreActionsOptions options;
  options.input = std::move(input);
  options.input_given = input_given;
  options.messages = &messages;
  return options;
}

}  // namespace

ProgramActions::ProgramActions(std::string input, bool input_given)
    : CoreActions(WindowOptions(std::move(input), input_given, messages_)),
      messages_(QCoreApplication::instance()) {}

void ProgramActions::StartRecording(AppContext& app) {
  CoreActions::StartRecording(app);
  SourceChooser* sources = Sources();
  if (!sources || !sources->Live()) return;  // a file or the demo: nothing to list or switch
  QObject::connect(&source_tick_, &QTimer::timeout, [sources] { sources->Tick(AnyWindowShown()); });
  source_tick_.start(kSourceTickMs);
}

}  // namespace lumiglow
