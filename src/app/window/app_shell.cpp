/*
 * Builds the window face piece by piece as the core's start-up sequence calls OnStartupStep, then
 * turns tray, menu, timer and window events into actions, each handler ending with EndOfPass.
 * Dialogs, quitting, warnings and opening addresses are held as replaceable functions set up in
 * the constructor. The control-building steps dereference window_, so the window step must come
 * before them, and the tray step captures that window as the context for its save-failure
 * messages. The destructor drops the save listener, stops the worker and releases the core in that
 * order.
 */
#include "app/window/app_shell.h"

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QIcon>
#include <QMessageBox>
#include <QUrl>
#include <filesystem>

#include "app/window/pictures_qt.h"
#include "app/window/qt_text.h"
#include "settings/file_names.h"
#include "settings/languages.h"
#include "settings/save_report.h"

namespace lumiglow {

AppShell::AppShell(AppActions& actions, Autostart& autostart, ShellOptions options)
    : actions_(actions),
      autostart_(autostart),
      options_(std::move(options)),
      core_(actions),
      aux_([this](int button) { OnAuxOk(button); }),
      choose_colour_([] { return QColorDialog::getColor(Qt::black); }),
      choose_file_([](const QString& title, const QString& filter) {
        return QFileDialog::getOpenFileName(nullptr, title, QString(), filter);
      }),
      quit_([] { QCoreApplication::exit(0); }),
      warn_([](const QString& title, const QString& text) {
        QMessageBox::warning(nullptr, title, text);
      }),
      open_url_([](const QString& url) { QDesktopServices::openUrl(QUrl(url)); }) {
  // The timer only starts at the USB poll step, every 500 ms.
  QObject::connect(&usb_poll_timer_, &QTimer::timeout, [this] { OnUsbPollTick(); });
}

AppShell::~AppShell() {
  // Cleared first, because the listener holds raw pointers to the window and tray that are about
  // to go.
  SetSaveFailureListener({});
  // The worker is never stopped while the program runs; at the very end it
  // stops at a cycle boundary before the window it reports to goes away.
  worker_.Stop();
  // Released only after the worker has stopped, so the worker no longer runs on the engine the
  // core holds.
  core_.Release();
}

bool AppShell::StartUp(const StartValues& values) {
  exit_requested_ = false;
  if (!core_.StartUp(*this, values)) return false;
  // Without a notification area nothing could ever show the window, so it
  // shows at once; --show asks for the same.
  if (!tray_in_use_ || options_.show_at_start) ShowMainWindow();
  return true;
}

void AppShell::ShowMissingLibrary(const std::string& title, const std::string& text) {
  warn_(QtText(title), QtText(text));
}

void AppShell::OnStartupStep(FaceStep step, const EarlySettings& early) {
  switch (step) {
    case FaceStep::kWindow:
      // Every window of the program, the dialogs too, carries its icon.
      QApplication::setWindowIcon(QIcon(QPixmap::fromImage(PictureImage(PictureFile::kAppIcon))));
      window_ =
          std::make_unique<MainWindow>(Ui(), LightEngine(), *this, early.X_form, early.Y_form);
      break;
    case FaceStep::kTray:
      tray_ = std::make_unique<TrayIcon>([this](int item) { OnMenuItem(item); },
                                         [this] { OnTrayLeftPress(); });
      tray_->Add();
      tray_->RebuildMenu(BuiltInTrayMenu());
      // A failed save is told in the tray as well as on standard error.
      SetSaveFailureListener([window = window_.get(), tray = tray_.get()](const std::string& line) {
        // Posted through the window's event queue, so the tray message is shown on the
        // user-interface thread whatever thread reported the failed save.
        QMetaObject::invokeMethod(
            window,
            [tray, text = QString::fromStdString(line)] {
              tray->Icon().showMessage(QStringLiteral("Lumiglow"), text, QSystemTrayIcon::Warning);
            },
            Qt::QueuedConnection);
      });
      break;
    case FaceStep::kBarsAndModeBox:
      window_->BuildControls(MainWindow::ControlGroup::kBarsAndModeBox);
      break;
    case FaceStep::kPanels:
      window_->BuildControls(MainWindow::ControlGroup::kPanels);
      ShowAutostartState();
      break;
    case FaceStep::kEffectBox:
      window_->BuildControls(MainWindow::ControlGroup::kEffectBox);
      break;
    case FaceStep::kPinsAndIndicators:
      window_->BuildControls(MainWindow::ControlGroup::kPinsAndIndicators);
      break;
    case FaceStep::kUsbPoll:
      // From here on OnUsbPollTick runs every 500 ms.
      usb_poll_timer_.start(500);
      break;
    case FaceStep::kWorker:
      // With start_worker off, no worker runs and the caller drives the engine.
      if (options_.start_worker) worker_.Start(LightEngine());
      break;
    case FaceStep::kShown:
      // The window stays hidden: the tray shows it.
      tray_in_use_ = TrayIcon::Available();
      break;
  }
}

void AppShell::LanguageApplied(const TrayMenuTexts& texts, const std::string& file_name) {
  if (tray_) tray_->RebuildMenu(texts);
  // A language file that does not open leaves every text built in (Russian).
  std::error_code error;
  // The argument is true when no language is chosen or its file is not a regular file; an error
  // from is_regular_file lands in `error` and counts as no file.
  qt_translations_.Follow(ChosenLanguage(Ui()).value_or("").empty() ||
                          !std::filesystem::is_regular_file(FileSystemName(file_name), error));
}

WindowPosition AppShell::Position() const {
  return window_ ? window_->Position() : WindowPosition{};
}

void AppShell::ShowAutostartState() {
  if (!window_) return;
  // The add button is enabled only while the entry is absent, the remove button only while it is
  // present.
  const bool on = autostart_.AutostartOn(kAutostartName);
  if (QWidget* add = window_->Control(ctl::kAutostartAddButton)) add->setEnabled(!on);
  if (QWidget* remove = window_->Control(ctl::kAutostartRemoveButton)) remove->setEnabled(on);
}

void AppShell::ShowMainWindow() {
  if (!window_) return;
  // showNormal also restores a minimised or hidden window; raise and activateWindow bring it to
  // the front.
  window_->showNormal();
  window_->raise();
  window_->activateWindow();
}

void AppShell::OfferWebRemote(const std::string& url) {
  remote_url_ = url;
  // The address is kept for the tray's remote item.
  if (tray_) tray_->ShowRemoteItem();
}

void AppShell::HideMainWindow() {
  if (window_) window_->hide();
}

void AppShell::OnTrayLeftPress() {
  ShowMainWindow();
  EndOfPass();
}

void AppShell::OnMenuItem(int item) {
  // Read once here, for the text file names the help, history and authors items open.
  const std::string language = ChosenLanguage(Ui()).value_or("");
  switch (item) {
    case TrayIcon::kShowItem:
      ShowMainWindow();
      break;
    case TrayIcon::kHideItem:
      HideMainWindow();
      break;
    case TrayIcon::kHelpItem:
      aux_.ShowTextWindow(AuxWindows::kHelpWindow, Texts().Get(UiText::kHelpTitle),
                          AuxWindows::TextFileName(AuxWindows::kHelpWindow, language));
      break;
    case TrayIcon::kLptSchemeItem:
      aux_.ShowLptSchemeWindow(Texts().Get(UiText::kLptSchemeTitle));
      break;
    case TrayIcon::kHistoryItem:
      aux_.ShowTextWindow(AuxWindows::kHistoryWindow, Texts().Get(UiText::kHistoryTitle),
                          AuxWindows::TextFileName(AuxWindows::kHistoryWindow, language));
      break;
    case TrayIcon::kAboutItem:
      aux_.ShowTextWindow(AuxWindows::kAuthorsWindow, Texts().Get(UiText::kAuthorsTitle),
                          AuxWindows::TextFileName(AuxWindows::kAuthorsWindow, language));
      break;
    case TrayIcon::kRemoteItem:
      // Until OfferWebRemote has run, the address is empty and this item does nothing.
      if (!remote_url_.empty()) open_url_(QString::fromStdString(remote_url_));
      break;
    case TrayIcon::kExitItem:
      // The exit item saves through the exit path; EndOfPass below still runs after it.
      SaveOnExit();
      break;
    default:
      break;
  }
  EndOfPass();
}

void AppShell::OnAuxOk(int button) {
  switch (button) {
    case AuxWindows::kAuthorsOk:
      aux_.CloseWindow(AuxWindows::kAuthorsWindow);
      break;
    case AuxWindows::kHelpOk:
      aux_.CloseWindow(AuxWindows::kHelpWindow);
      break;
    case AuxWindows::kHistoryOk:
      aux_.CloseWindow(AuxWindows::kHistoryWindow);
      break;
    case AuxWindows::kLptSchemeOk:
      aux_.CloseWindow(AuxWindows::kLptSchemeWindow);
      break;
    default:
      break;
  }
  EndOfPass();
}

void AppShell::OnUsbPollTick() {
  actions_.PollUsbDevice(Context());
  EndOfPass();
}

void AppShell::OnMinimised() {
  // With a tray, minimising sends the program there; without one the window
  // goes to the task bar as usual, or it could never come back.
  if (tray_in_use_) {
    // Deferred to the next event-loop pass so the change is not made inside the minimise
    // notification; the minimised flag is cleared before hiding, so the window later shows
    // unminimised.
    QTimer::singleShot(0, window_.get(), [this] {
      window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
      window_->hide();
    });
  }
  EndOfPass();
}

void AppShell::OnMoved() {
  // Every move saves the window's position straight away.
  actions_.SaveWindowPosition(Context(), window_->Position());
  EndOfPass();
}

void AppShell::OnCloseRequested() {
  if (loop_ends_ || exit_requested_) return;  // the exit path already ran
  // Otherwise a close request takes the close path's save.
  SaveOnClose();
  EndOfPass();
}

}  // namespace lumiglow
