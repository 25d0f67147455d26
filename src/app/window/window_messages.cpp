/*
 * ShowMessage turns both texts into QStrings and queues Show on the owner's thread. There Show
 * opens a non-modal box that deletes itself when closed, keyed by title and text, so a repeat is
 * dropped while the first box is still open.
 */
#include "app/window/window_messages.h"

#include <QMessageBox>
#include <QPointer>
#include <map>

#include "app/window/qt_text.h"

namespace lumiglow {
namespace {

// The boxes open now, by their text; only the user-interface thread uses it.
std::map<QString, QPointer<QMessageBox>>& OpenBoxes() {
  static std::map<QString, QPointer<QMessageBox>> boxes;
  return boxes;
}

void Show(MessageIcon icon, const QString& title, const QString& text) {
  // The key joins title and text with a newline. The QPointer turns null once its box is deleted
  // on close, so the same message can open again later.
  QPointer<QMessageBox>& open = OpenBoxes()[title + QLatin1Char('\n') + text];
  if (open) return;
  auto* box =
      new QMessageBox(icon == MessageIcon::kWarning ? QMessageBox::Warning : QMessageBox::Critical,
                      title, text, QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->setObjectName(QStringLiteral("UserMessage"));
  box->show();
  open = box;
}

}  // namespace

void WindowMessages::ShowMessage(MessageIcon icon, const std::string& title,
                                 const std::string& text) {
  const QString q_title = QtText(title), q_text = QtText(text);
  QMetaObject::invokeMethod(
      owner_, [icon, q_title, q_text] { Show(icon, q_title, q_text); }, Qt::QueuedConnection);
}

}  // namespace lumiglow
