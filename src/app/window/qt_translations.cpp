/*
 * Installs Qt's Russian translator while the built-in texts are in use and removes it otherwise;
 * the translator is loaded once and kept for later switches.
 */
#include "app/window/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace lumiglow {

QtTranslations::~QtTranslations() {
  if (installed_) QCoreApplication::removeTranslator(russian_.get());
}

void QtTranslations::Follow(bool built_in_texts) {
  // Repeated calls with the same wish do nothing, so the translator is never installed twice.
  if (built_in_texts == installed_) return;
  if (!built_in_texts) {
    QCoreApplication::removeTranslator(russian_.get());
    installed_ = false;
    return;
  }
  if (!russian_) {
    russian_ = std::make_unique<QTranslator>();
    // Without Debian's qt6-translations-l10n the dialogs simply stay in English.
    if (!russian_->load(QStringLiteral("qtbase_ru"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      // After a failed load no translator is kept, so the next Follow(true) tries to load it
      // again.
      russian_.reset();
      return;
    }
  }
  // installed_ follows Qt's result, so the destructor removes only what was really installed.
  installed_ = QCoreApplication::installTranslator(russian_.get());
}

}  // namespace lumiglow
