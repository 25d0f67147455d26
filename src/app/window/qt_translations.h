// Qt's own texts (the buttons of message boxes, the colour chooser, the file
// dialog) in the language of the program's texts: Russian from Qt's translation
// files while the built-in texts are in use, Qt's English otherwise.
#pragma once

#include <QTranslator>
#include <memory>

namespace lumiglow {

class QtTranslations {
 public:
  ~QtTranslations();
  // `built_in_texts`: no language file is applied, so the texts are Russian.
  void Follow(bool built_in_texts);
  bool RussianInstalled() const { return installed_; }

 private:
  std::unique_ptr<QTranslator> russian_;
  bool installed_ = false;
};

}  // namespace lumiglow
