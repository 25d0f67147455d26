/*
 * Builds the four auxiliary windows as top-level widgets, made afresh on each show and tracked by
 * number in a QPointer array, so a window deleted on close reads back as null. Text windows read
 * an RTF file, put the version in place of its mark and show it as HTML. OK buttons only report
 * their number through on_ok_, and the owner decides whether to close.
 */
#include "app/window/aux_windows.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <fstream>
#include <iterator>

#include "app/window/pictures_qt.h"
#include "app/window/qt_text.h"
#include "texts/rtf_reader.h"

namespace lumiglow {
namespace {

// The help texts are small; anything larger than this is not one of them.
constexpr std::streamsize kMaxTextFile = 8 << 20;

QWidget* NewAuxWindow() {
  // With no parent the window is top-level and owned by no other widget; the destructor deletes
  // any still open.
  auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // Closed by its OK button or by the window manager alike: it goes, the program stays.
  window->setAttribute(Qt::WA_DeleteOnClose);
  return window;
}

// Any number other than the three text windows maps to the scheme window's OK button.
int OkButtonOf(int window) {
  switch (window) {
    case AuxWindows::kAuthorsWindow:
      return AuxWindows::kAuthorsOk;
    case AuxWindows::kHelpWindow:
      return AuxWindows::kHelpOk;
    case AuxWindows::kHistoryWindow:
      return AuxWindows::kHistoryOk;
    default:
      return AuxWindows::kLptSchemeOk;
  }
}

QLabel* Picture(QWidget* parent, PictureFile which) {
  const QImage image = PictureImage(which);
  auto* label = new QLabel(parent);
  label->setPixmap(QPixmap::fromImage(image));
  // The picture sits at 6,6 at its natural size.
  label->setGeometry(6, 6, image.width(), image.height());
  return label;
}

}  // namespace

std::string LanguagePrefix(const std::string& language_box_text) {
  // substr with a count past the end returns the whole string, so "Deutsch (DE)" gives "Deutsch"
  // and "Eesti" stays "Eesti".
  return language_box_text.substr(0, 7);  // Windows-1251: one byte per character
}

std::string AuxWindows::TextFileName(int window, const std::string& language_box_text) {
  const char* suffix = window == kAuthorsWindow ? "_avtori.rtf"
                       : window == kHelpWindow  ? "_spravka.rtf"
                                                : "_histori.rtf";
  return LanguagePrefix(language_box_text) + suffix;
}

void LoadRtfFile(QTextBrowser* viewer, const std::string& file_name) {
  std::ifstream file(file_name, std::ios::binary);
  if (!file) return;
  std::string bytes;
  // At most kMaxTextFile bytes (8 MiB) are read, and the buffer is cut back to what gcount
  // reports; a longer file is truncated.
  bytes.resize(kMaxTextFile);
  file.read(bytes.data(), kMaxTextFile);
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  // The texts name the version the program was built as, from one place.
  static constexpr std::string_view kVersionMark = "@VERSION@";
  // Every occurrence of the mark is replaced, not only the first.
  for (std::size_t at = bytes.find(kVersionMark); at != std::string::npos;
       at = bytes.find(kVersionMark, at))
    bytes.replace(at, kVersionMark.size(), LUMIGLOW_VERSION);
  viewer->setHtml(QString::fromStdString(RtfToHtml(ParseRtf(bytes))));
}

AuxWindows::AuxWindows(std::function<void(int)> on_ok) : on_ok_(std::move(on_ok)) {}

AuxWindows::~AuxWindows() {
  // Windows already closed are null here, and deleting null does nothing.
  for (auto& window : windows_) delete window.data();
}

QWidget* AuxWindows::Window(int window) const {
  // Slot 0 is unused; numbers outside 1..4 give null.
  return window >= 1 && window <= 4 ? windows_[window].data() : nullptr;
}

QWidget* AuxWindows::Open(int window, const std::string& title, int width, int height) {
  // An open window of the same number is closed first, so reopening replaces it.
  CloseWindow(window);
  QWidget* w = NewAuxWindow();
  w->setWindowTitle(QtText(title));
  w->setFixedSize(width, height);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Centred on the primary screen's available area; with no screen the window keeps its default
    // position.
    w->move(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
  }
  windows_[window] = w;
  return w;
}

void AuxWindows::ShowTextWindow(int window, const std::string& title,
                                const std::string& file_name) {
  QWidget* w = Open(window, title, 500, 347);
  Picture(w, PictureFile::kHelpSide);
  auto* viewer = new QTextBrowser(w);
  viewer->setObjectName(QStringLiteral("RtfViewer"));
  viewer->setGeometry(172, 6, 322, 335);
  viewer->setReadOnly(true);
  viewer->setOpenLinks(false);
  viewer->setLineWrapMode(QTextEdit::WidgetWidth);
  LoadRtfFile(viewer, file_name);
  auto* ok = new QPushButton(QStringLiteral("OK"), w);
  ok->setGeometry(46, 317, 80, 24);
  const int button = OkButtonOf(window);
  // The button number is captured by value, so the lambda does not depend on `window` afterwards.
  QObject::connect(ok, &QPushButton::clicked, [this, button] { on_ok_(button); });
  w->show();
}

void AuxWindows::ShowLptSchemeWindow(const std::string& title) {
  QWidget* w = Open(kLptSchemeWindow, title, 332, 644);
  Picture(w, PictureFile::kLptScheme);
  auto* ok = new QPushButton(QStringLiteral("OK"), w);
  ok->setGeometry(246, 614, 80, 24);
  QObject::connect(ok, &QPushButton::clicked, [this] { on_ok_(kLptSchemeOk); });
  w->show();
}

void AuxWindows::CloseWindow(int window) {
  // Out-of-range numbers and windows already gone are ignored; close() deletes the window through
  // WA_DeleteOnClose.
  if (window < 1 || window > 4 || windows_[window].isNull()) return;
  windows_[window]->close();
  windows_[window] = nullptr;
}

}  // namespace lumiglow
