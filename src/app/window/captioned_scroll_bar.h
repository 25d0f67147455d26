// A scroll bar that names what it sets, in small grey type along its groove. The window's level,
// AGC, brightness and step bars sit side by side with no room for labels of their own.
#pragma once

#include <QScrollBar>

namespace lumiglow {

class CaptionedScrollBar : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

  void SetCaption(const QString& caption);
  const QString& Caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

}  // namespace lumiglow
