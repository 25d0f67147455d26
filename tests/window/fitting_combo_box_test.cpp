// No entry of the window's boxes is cut, in either language: each box at its
// place and size in the window, with the longest entries it is given.
#include "app/window/fitting_combo_box.h"

#include <QPushButton>

#include "controls/control_ids.h"
#include "controls/controls.h"
#include "window_fixture.h"

namespace lumiglow::testing {
namespace {

struct BoxCase {
  int number;
  std::vector<std::string> entries;  // UTF-8
};

QRect Place(int number) {
  Controls controls;
  const ControlGeometry& g = controls.Spec(number).geometry;
  return QRect(g.x, g.y, g.w, g.h);
}

TEST(FittingComboBoxTest, EveryEntryOfEveryBoxFitsInEitherLanguage) {
  const BoxCase cases[] = {
      {ctl::kModeBox,
       {"Нету", "Ручной", "Авто", "Случайный", "Уровень 1", "Уровень 2", "None", "Manual", "Random",
        "Level 2"}},
      {ctl::kEffectBox,
       {"Бегущий огонь", "Огонь назад", "Басы-верхи", "Running light back", "Alternating halves"}},
      {ctl::PinBox(1), {"Нету", "None", "18"}},
      {ctl::PinBox(18), {"Нету", "None", "18"}},
      {ctl::kLanguageBox, {"Русский", "English"}},
      {ctl::kPresetBox, {"Party", "Вечеринка"}},
      {ctl::kComPortBox, {"/dev/ttyUSB0", "/dev/ttyACM0"}},
      {ctl::kSourceBox,
       {"Что звучит (монитор выхода) (нет звукового сервера)",
        "Monitor of Built-in Audio Analog Stereo"}},
  };
  QWidget window;
  for (const BoxCase& c : cases) {
    FittingComboBox box(&window);
    box.setGeometry(Place(c.number));
    for (const std::string& entry : c.entries) box.addItem(QString::fromStdString(entry));
    for (int i = 0; i < box.count(); ++i) {
      box.setCurrentIndex(i);
      EXPECT_TRUE(box.ShownTextFits()) << c.number << ": " << c.entries[i];
    }
  }
}

// An entry that fits keeps the box's own type; one that does not is drawn
// narrower or smaller.
TEST(FittingComboBoxTest, OnlyAnEntryTooWideIsDrawnSmaller) {
  FittingComboBox box;
  box.setGeometry(0, 0, 93, 20);
  box.addItem(QStringLiteral("Auto"));
  box.addItem(QString::fromStdString("Бегущий огонь"));
  box.setCurrentIndex(0);
  EXPECT_EQ(box.FittedFont(), box.font());
  box.setCurrentIndex(1);
  const QFont fitted = box.FittedFont();
  EXPECT_TRUE(fitted.stretch() < 100 || fitted.pointSizeF() < box.font().pointSizeF());
  EXPECT_TRUE(box.ShownTextFits());
}

}  // namespace
}  // namespace lumiglow::testing
