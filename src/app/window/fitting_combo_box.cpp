#include "app/window/fitting_combo_box.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <algorithm>

namespace lumiglow {
namespace {

// Smaller than this nobody reads it; the text is then cut after all.
constexpr qreal kSmallestPointSize = 6.0;

}  // namespace

QRect FittingComboBox::TextField() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The label is drawn a pixel in from each side of the field.
  return style()
      ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
      .adjusted(1, 0, -1, 0);
}

QFont FittingComboBox::FittedFont() const {
  QFont type = font();
  const qreal own = type.pointSizeF() > 0 ? type.pointSizeF() : 9.0;
  const int room = TextField().width();
  const QString text = currentText();
  if (fontMetrics().horizontalAdvance(text) <= room) return type;
  // Narrower letters first: they read better than smaller ones.
  for (qreal size = own; size >= kSmallestPointSize; size -= 0.5) {
    for (const int stretch : {100, 87, 75}) {
      type.setPointSizeF(size);
      type.setStretch(stretch);
      if (QFontMetrics(type).horizontalAdvance(text) <= room) return type;
    }
  }
  return type;
}

bool FittingComboBox::ShownTextFits() const {
  return QFontMetrics(FittedFont()).horizontalAdvance(currentText()) <= TextField().width();
}

void FittingComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.setFont(FittedFont());
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void FittingComboBox::showPopup() {
  int widest = width();
  for (int i = 0; i < count(); ++i)
    widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(i)) + 30);
  view()->setMinimumWidth(widest);
  QComboBox::showPopup();
}

}  // namespace lumiglow
