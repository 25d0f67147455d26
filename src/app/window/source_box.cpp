#include "app/window/source_box.h"

#include <QGuiApplication>
#include <QWindow>

namespace lumiglow {
namespace {

// Hidden in the tray nobody reads the list: the server is not asked then.
bool AnyWindowShown() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible() && window->type() == Qt::Window) return true;
  }
  return false;
}

}  // namespace

SourceBox::SourceBox(Controls& controls, const UiTexts& texts, PulseRecordingSource* capture,
                     std::string input, bool given)
    : chooser_(controls, texts, capture, std::move(input), given) {
  if (!chooser_.Live()) return;  // a file or the demo: nothing to list or switch
  QObject::connect(&tick_timer_, &QTimer::timeout, [this] { chooser_.Tick(AnyWindowShown()); });
  tick_timer_.start(kTickMs);
}

}  // namespace lumiglow
