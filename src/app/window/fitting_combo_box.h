// A combo box whose shown entry is never cut: an entry wider than the box's
// field is drawn in narrower, then smaller type until it fits, and the open
// list is as wide as its longest entry. The window's boxes have fixed places and sizes,
// and entries (effect names, sound sources, translations) come from files.
#pragma once

#include <QComboBox>

namespace lumiglow {

class FittingComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;

  // The type the shown entry is drawn in (the box's own when it fits).
  QFont FittedFont() const;
  // Whether the shown entry fits its field in that type.
  bool ShownTextFits() const;
  void showPopup() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect TextField() const;
};

}  // namespace lumiglow
