// The controls only the window has; every other control event goes through
// the core's router.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/window/app_shell.h"
#include "app/window/qt_text.h"

namespace lumiglow {
namespace {

// "description|pattern|description|pattern" as a Qt file-dialog filter.
QString DialogFilter(const std::string& cp1251) {
  const QStringList parts = QtText(cp1251).split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString& description = parts[i];
    filters << (description.contains(QLatin1Char('(')) ? description
                                                       : description + " (" + patterns + ")");
  }
  if (filters.isEmpty()) filters << QtText(cp1251);
  return filters.join(QStringLiteral(";;"));
}

// A file in the current directory is kept by its bare name, as every data
// file is opened; one chosen elsewhere keeps its folder, or it could not be
// opened at all.
std::string EffectFileNameFor(const QString& chosen) {
  const QFileInfo file(chosen);
  const bool here = QDir(file.absolutePath()) == QDir(QDir::currentPath());
  return QFile::encodeName(here ? file.fileName() : file.absoluteFilePath()).toStdString();
}

}  // namespace

void AppShell::OnControlEvent(const ControlEvent& event) {
  core_.RouteControlEvent(*this, event);
  EndOfPass();
}

void AppShell::OnWindowControl(const ControlEvent& event) {
  const int n = event.number;
  if (event.right_click) {
    SaveChannelColour(n - (ctl::kBandIndicator1 - 1));
    return;
  }
  switch (n) {
    case ctl::kExpandButton:
      window_->ToggleWidth();
      break;
    case ctl::kAutostartAddButton:
    case ctl::kAutostartRemoveButton:
      autostart_.SetAutostart(n == ctl::kAutostartAddButton, kAutostartName);
      ShowAutostartState();
      break;
    case ctl::kLoadEffectButton:
      OnLoadEffectButton();
      break;
    default:
      break;
  }
}

void AppShell::SaveChannelColour(int channel) {
  const QColor colour = choose_colour_();
  if (!colour.isValid()) return;  // cancelled
  actions_.SaveChannelColour(Context(), channel, ColourValue(colour));
}

void AppShell::OnLoadEffectButton() {
  const QString chosen = choose_file_(QtText(Texts().Get(UiText::kOpenDialogTitle)),
                                      DialogFilter(Texts().Get(UiText::kOpenDialogFilter)));
  if (chosen.isEmpty()) return;
  Files().EffectFileName.Set(EffectFileNameFor(chosen));
  Ui().ClearItems(ctl::kEffectBox);
  actions_.FillEffectBox(Context());
  Ui().SetState(ctl::kEffectBox, 1);  // EffectIndex stays as it was
  actions_.LoadEffect(Context(), Ui().Text(ctl::kEffectBox));
}

}  // namespace lumiglow
