#include "app/window/captioned_scroll_bar.h"

#include <QPainter>
#include <QStyleOptionSlider>

namespace lumiglow {

void CaptionedScrollBar::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

void CaptionedScrollBar::paintEvent(QPaintEvent* event) {
  QScrollBar::paintEvent(event);
  if (caption_.isEmpty()) return;
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect groove =
      style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
  // Over groove and thumb alike: a thumb as wide as these bars' would hide
  // most of it otherwise; grey type leaves the thumb plain to see.
  QPainter painter(this);
  QFont type = font();
  type.setPointSizeF(type.pointSizeF() > 0 ? type.pointSizeF() * 0.8 : 7.0);
  painter.setFont(type);
  painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
  painter.drawText(groove, Qt::AlignCenter,
                   QFontMetrics(type).elidedText(caption_, Qt::ElideRight, groove.width()));
}

}  // namespace lumiglow
