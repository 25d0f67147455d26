/*
 * Tests the main window and the shell that drives it. The first three tests build a MainWindow
 * directly, with a listener that ignores every callback, and check each control against its entry
 * in the controls table: place, tooltip, range, start state, and the group that creates it. The
 * ShellTest cases run the whole shell through its fixture. The fixture's actions and autostart
 * record each step as a string, so a test clears the record, drives a widget or a menu item, and
 * compares the recorded steps in order, along with the engine's shared state and the controls
 * model.
 */
#include "app/window/main_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include "app/window/captioned_scroll_bar.h"
#include "engine/engine.h"
#include "window_fixture.h"

namespace lumiglow::testing {
namespace {

// Every callback is empty, so a window built straight from Controls and Engine can be tested with
// no shell behind it.
class NoListener : public WindowListener {
 public:
  void OnControlEvent(const ControlEvent&) override {}
  void OnMinimised() override {}
  void OnMoved() override {}
  void OnCloseRequested() override {}
};

// Checks every control in the table against its spec, so any change to the table or the builder
// must keep the two in step.
TEST(MainWindowTest, EveryControlExistsAtItsPlaceWithItsRangeAndStartState) {
  Controls controls;
  Engine engine(controls);
  NoListener listener;
  MainWindow window(controls, engine, listener, 0, 0);
  // BuildControls creates only the group it is given, as ControlsAppearGroupByGroup shows, so all
  // four groups are built before any control is looked up.
  for (auto group :
       {MainWindow::ControlGroup::kBarsAndModeBox, MainWindow::ControlGroup::kPanels,
        MainWindow::ControlGroup::kEffectBox, MainWindow::ControlGroup::kPinsAndIndicators}) {
    window.BuildControls(group);
  }
  EXPECT_EQ(window.windowTitle(), "Lumiglow");
  // This is the narrow size; ToggleWidth and the expand button widen the window to 340 by 332.
  EXPECT_EQ(window.size(), QSize(180, 285));
  for (const ControlSpec& spec : Controls::Table()) {
    SCOPED_TRACE(std::string(spec.name) + " " + std::to_string(spec.number));
    QWidget* w = window.Control(spec.number);
    // ASSERT stops the whole test, because the checks below would dereference a missing widget.
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->property("controlNumber").toInt(), spec.number);
    EXPECT_EQ(w->geometry(),
              QRect(spec.geometry.x, spec.geometry.y, spec.geometry.w, spec.geometry.h));
    EXPECT_EQ(w->toolTip(), QtText(spec.tooltip));
    switch (spec.kind) {
      case ControlKind::kScrollBar: {
        auto* bar = qobject_cast<QScrollBar*>(w);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->orientation(), spec.vertical ? Qt::Vertical : Qt::Horizontal);
        EXPECT_EQ(bar->minimum(), spec.minimum);
        // The bar's maximum is the spec's maximum less its page, because Qt counts a scroll bar's
        // range to the top of the thumb. For example, a maximum of 40 with a page of 1 gives a bar
        // maximum of 39, the end ThresholdBarsReachTheirEnds reaches.
        EXPECT_EQ(bar->maximum(), spec.maximum - spec.page);
        EXPECT_EQ(bar->pageStep(), spec.page);
        EXPECT_EQ(bar->value(), spec.start);
        break;
      }
      case ControlKind::kTrackBar: {
        auto* slider = qobject_cast<QSlider*>(w);
        ASSERT_NE(slider, nullptr);
        // Track bars take a fixed range of 0 to 5 with a tick at each step, not the spec's minimum
        // and maximum.
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->maximum(), 5);
        EXPECT_EQ(slider->tickInterval(), 1);
        EXPECT_NE(slider->tickPosition(), QSlider::NoTicks);
        EXPECT_EQ(slider->value(), 0);
        break;
      }
      case ControlKind::kToggleButton:
      case ControlKind::kPushButton:
      case ControlKind::kImageButton: {
        auto* button = qobject_cast<QPushButton*>(w);
        ASSERT_NE(button, nullptr);
        // Only toggle buttons are checkable, and none starts checked.
        EXPECT_EQ(button->isCheckable(), spec.kind == ControlKind::kToggleButton);
        EXPECT_FALSE(button->isChecked());
        EXPECT_EQ(button->text(), QtText(spec.text));
        if (spec.kind == ControlKind::kImageButton) {
          EXPECT_FALSE(button->icon().isNull());
        }
        break;
      }
      case ControlKind::kComboBox: {
        auto* box = qobject_cast<QComboBox*>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isEditable());
        EXPECT_EQ(box->count(), static_cast<int>(spec.items.size()));
        // A freshly built box has its items but no selection; picking an item is left to the
        // settings that are read later.
        EXPECT_EQ(box->currentIndex(), -1);
        break;
      }
      case ControlKind::kTextLabel: {
        auto* label = qobject_cast<QLabel*>(w);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QtText(spec.text));
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QtColour(spec.text_colour));
        break;
      }
      case ControlKind::kSpinBox: {
        auto* spin = qobject_cast<QSpinBox*>(w);
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->minimum(), spec.minimum);
        EXPECT_EQ(spin->maximum(), spec.maximum);
        EXPECT_EQ(spin->value(), spec.start);
        EXPECT_FALSE(spin->keyboardTracking());  // one event per finished entry
        break;
      }
      case ControlKind::kLineEdit: {
        auto* edit = qobject_cast<QLineEdit*>(w);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->maxLength(), spec.max_length);
        EXPECT_EQ(edit->text(), "");
        break;
      }
      case ControlKind::kImage:
        // An image control must be a BandIndicator, and it always has the 8 by 80 size.
        EXPECT_NE(dynamic_cast<BandIndicator*>(w), nullptr);
        EXPECT_EQ(w->size(), QSize(8, 80));
        break;
      default:
        // A kind that is added to the table without a case here fails the test instead of passing
        // unchecked.
        ADD_FAILURE() << "unexpected kind";
    }
  }
  // The two texts that are emptied as soon as their buttons exist.
  EXPECT_EQ(qobject_cast<QPushButton*>(window.Control(ctl::kKeyboardButton))->text(), "");
  EXPECT_EQ(qobject_cast<QPushButton*>(window.Control(ctl::kInvertButton))->text(), "");
}

// The last row's widest texts are shown whole in the window's small face: the
// most pixels in the pixel box, and the active-low button's caption.
TEST(MainWindowTest, TheOutputRowsWidestTextsFit) {
  // Only the panels group is built here, since the row under test belongs to it.
  Controls controls;
  Engine engine(controls);
  NoListener listener;
  MainWindow window(controls, engine, listener, 0, 0);
  window.BuildControls(MainWindow::ControlGroup::kPanels);
  // The window is widened and shown, and the test waits until it is exposed, so the fonts, sizes
  // and inner editors are the ones on screen.
  window.ToggleWidth();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  struct Case {
    int number;
    QString widest;
  };
  const Case cases[] = {
      {ctl::kDdpPixelsBox, QString::number(controls.HighestPosition(ctl::kDdpPixelsBox))},
      {ctl::kDmxStartBox, QString::number(controls.HighestPosition(ctl::kDmxStartBox))},
      {ctl::kGpioActiveLowButton, QtText(controls.Text(ctl::kGpioActiveLowButton))},
  };
  for (const Case& c : cases) {
    QWidget* w = window.Control(c.number);
    // A number box's text has its inner editor; a button keeps a margin each side.
    auto* inner = w->findChild<QLineEdit*>();
    // A spin box draws its text inside its child QLineEdit, so the room is that editor's contents
    // width less 2. A button has no such child and keeps 4 pixels on each side, so its room is its
    // width less 8.
    const int room = inner ? inner->contentsRect().width() - 2 : w->width() - 8;
    // The advance is measured in the control's own font, so a larger face makes this fail.
    EXPECT_LE(w->fontMetrics().horizontalAdvance(c.widest), room) << c.number;
  }
}

// After each group, one control of that group exists and one control of the next group does not,
// which shows groups are built one at a time and in this order.
TEST(MainWindowTest, ControlsAppearGroupByGroup) {
  Controls controls;
  Engine engine(controls);
  NoListener listener;
  MainWindow window(controls, engine, listener, 0, 0);
  window.BuildControls(MainWindow::ControlGroup::kBarsAndModeBox);
  EXPECT_NE(window.Control(ctl::ThresholdBar(18)), nullptr);
  EXPECT_NE(window.Control(ctl::kModeBox), nullptr);
  EXPECT_EQ(window.Control(ctl::kBrightBar), nullptr);
  window.BuildControls(MainWindow::ControlGroup::kPanels);
  EXPECT_NE(window.Control(ctl::kComPortBox), nullptr);
  EXPECT_EQ(window.Control(ctl::kEffectBox), nullptr);
  window.BuildControls(MainWindow::ControlGroup::kEffectBox);
  EXPECT_NE(window.Control(ctl::kEffectBox), nullptr);
  EXPECT_EQ(window.Control(ctl::PinBox(1)), nullptr);
  window.BuildControls(MainWindow::ControlGroup::kPinsAndIndicators);
  // The indicators come with the last group.
  EXPECT_NE(window.Indicator(18), nullptr);
}

class ShellTest : public ShellFixture {};

// With one language listed, Start runs the whole start-up sequence. Entries with a colon carry
// their argument. Here no preset or language name has been read, so LoadPreset has nothing after
// the colon and the language file is just ".lng".
TEST_F(ShellTest, StartUpRunsTheStepsInOrder) {
  actions.languages = {"English"};
  Start();
  const std::vector<std::string> expected = {
      "ReadEarlySettings",   "LoadPortLibrary",  "ReadColours",    "ListPresets",
      "ListLanguages",       "LoadPreset:",      "FillEffectBox",  "LoadEffect:",
      "ReadControlSettings", "RecordLockStates", "StartRecording", "PollUsbDevice",
      "ApplyLanguage:.lng"};
  EXPECT_EQ(actions.calls, expected);
  // Start-up asks the engine exactly once to resend its commands.
  EXPECT_EQ(shell->LightEngine().State().ResendCommands, 1);
}

// When no language file is applied, every text stays the built-in Russian one from the controls
// table.
TEST_F(ShellTest, WithoutALanguageFileTheBuiltInTextsStand) {
  Start();
  auto* mode = Widget<QComboBox>(ctl::kModeBox);
  const char* const items[] = {"Нету", "Ручной", "Авто", "Случайный", "Уровень 1", "Уровень 2"};
  // ASSERT keeps the indexed loop below from reading past the end of the list.
  ASSERT_EQ(mode->count(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(mode->itemText(i), Utf8(items[i]));
  EXPECT_EQ(mode->currentIndex(), -1);
  EXPECT_EQ(mode->toolTip(), Utf8("Режим"));
  EXPECT_EQ(Widget<QSlider>(ctl::kSpeedBar)->toolTip(), Utf8("Скорость БО из файла"));
  EXPECT_EQ(Widget<QScrollBar>(ctl::ThresholdBar(1))->toolTip(), Utf8("13 Гц"));
  EXPECT_EQ(Widget<QScrollBar>(ctl::ThresholdBar(18))->toolTip(), Utf8("10250 Гц"));
  EXPECT_EQ(Widget<QPushButton>(ctl::kKeyboardButton)->text(), Utf8("Клава"));
  EXPECT_EQ(Widget<QPushButton>(ctl::kInvertButton)->text(), Utf8("Инверсия"));
  EXPECT_EQ(Widget<QPushButton>(ctl::kLoadEffectButton)->toolTip(),
            Utf8("Загрузить файл эффектов"));
  for (int pin = 1; pin <= 18; ++pin) {
    auto* box = Widget<QComboBox>(ctl::PinBox(pin));
    EXPECT_EQ(box->itemText(0), Utf8("Нету"));
    EXPECT_EQ(box->currentIndex(), -1);  // no settings file: no selection
  }
  // No serial ports were listed, so the port box starts empty.
  EXPECT_EQ(Widget<QComboBox>(ctl::kComPortBox)->count(), 0);
  // Mode none zeroes the thresholds at start-up.
  EXPECT_EQ(Widget<QScrollBar>(ctl::ThresholdBar(1))->value(), 0);
}

TEST_F(ShellTest, TheRightPanelShowsOnlyWhenWidened) {
  Start();
  MainWindow* window = shell->Window();
  shell->ShowMainWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const QPoint position = window->pos();
  // A control counts as shown when part of it is visible. A hidden widget, or one cut off by the
  // narrow window's edge, has an empty visible region.
  auto shown = [&](int number) { return !window->Control(number)->visibleRegion().isEmpty(); };
  for (const ControlSpec& spec : Controls::Table()) {
    SCOPED_TRACE(spec.number);
    // The narrow window shows the left panel; the row the widened one adds, nothing.
    EXPECT_EQ(shown(spec.number), spec.geometry.x < 180 && spec.geometry.y < 285);
  }
  QTest::mouseClick(window->Control(ctl::kExpandButton), Qt::LeftButton);
  // One click widens the window, and every control in the table becomes visible.
  EXPECT_EQ(window->size(), QSize(340, 332));
  for (const ControlSpec& spec : Controls::Table()) {
    SCOPED_TRACE(spec.number);
    EXPECT_TRUE(shown(spec.number));
  }
  QTest::mouseClick(window->Control(ctl::kExpandButton), Qt::LeftButton);
  EXPECT_EQ(window->size(), QSize(180, 285));
  // Narrowing back restores the narrow size and leaves the window where it was.
  EXPECT_EQ(window->pos(), position);
}

TEST_F(ShellTest, ChoosingAModeEntersIt) {
  Start();
  Controls& controls = shell->Ui();
  // The bars are first set to 25, so entering auto mode can be seen to zero them.
  for (int c = 1; c <= 18; ++c) controls.SetState(ctl::ThresholdBar(c), 25);
  ChooseItem(Widget<QComboBox>(ctl::kModeBox), kModeAuto);
  EXPECT_EQ(shell->LightEngine().State().LightMode, kModeAuto);
  EXPECT_EQ(controls.State(ctl::kModeBox), kModeAuto);
  // Entering auto mode zeroes all 18 bars, both in the model and in the widgets.
  for (int c = 1; c <= 18; ++c) EXPECT_EQ(Widget<QScrollBar>(ctl::ThresholdBar(c))->value(), 0);
}

TEST_F(ShellTest, ManualModeLoadsTheThresholds) {
  // RecordingThresholds writes into the same call record as the actions, so threshold loads show
  // up in order with the rest.
  RecordingThresholds thresholds(actions.calls);
  Start();
  // The hooks are copied, changed and set back, so the other hooks stay as they were. They are
  // installed after Start, so no start-up call goes to the recorder.
  EngineHooks hooks = shell->LightEngine().Hooks();
  hooks.thresholds = &thresholds;
  shell->LightEngine().SetHooks(hooks);
  // Clearing here leaves only the calls that choosing manual mode makes.
  actions.Clear();
  ChooseItem(Widget<QComboBox>(ctl::kModeBox), kModeManual);
  EXPECT_EQ(actions.calls, std::vector<std::string>{"LoadThresholds"});
}

TEST_F(ShellTest, CentreButtonSetsEveryThresholdTo20) {
  Start();
  QTest::mouseClick(shell->Window()->Control(ctl::kCentreButton), Qt::LeftButton);
  for (int c = 1; c <= 18; ++c) {
    // The centre button updates the controls model and the widget together.
    EXPECT_EQ(shell->Ui().State(ctl::ThresholdBar(c)), 20);
    EXPECT_EQ(Widget<QScrollBar>(ctl::ThresholdBar(c))->value(), 20);
  }
}

TEST_F(ShellTest, BrightAndStepBarsAskForTheCommandsAgain) {
  Start();
  SharedState& state = shell->LightEngine().State();
  for (int number : {ctl::kBrightBar, ctl::kStepBar}) {
    SCOPED_TRACE(number);
    // The counter is reset before each bar, so each bar's single step must raise its own request.
    state.ResendCommands = 0;
    auto* bar = Widget<QScrollBar>(number);
    const int before = bar->value();
    // triggerAction acts as the user would, so the bar's value change goes through the window as a
    // control event.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(shell->Ui().State(number), before + 1);
    EXPECT_EQ(state.ResendCommands, 1);
  }
}

// This is the counterpart of the test above. A value set by the program through Controls::SetState
// moves the widget but raises no event, so no resend is requested.
TEST_F(ShellTest, AChangeByTheProgramRaisesNoEvent) {
  Start();
  SharedState& state = shell->LightEngine().State();
  state.ResendCommands = 0;
  shell->Ui().SetState(ctl::kBrightBar, 3);
  EXPECT_EQ(Widget<QScrollBar>(ctl::kBrightBar)->value(), 3);
  EXPECT_EQ(state.ResendCommands, 0);
}

TEST_F(ShellTest, ThresholdBarsReachTheirEnds) {
  Start();
  auto* bar = Widget<QScrollBar>(ctl::ThresholdBar(4));
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  // The threshold bars run from 0 to 39. The AGC bar stops at 1 at its low end, so each bar keeps
  // its spec's own range.
  EXPECT_EQ(shell->Ui().State(ctl::ThresholdBar(4)), 39);
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(shell->Ui().State(ctl::ThresholdBar(4)), 0);
  auto* agc = Widget<QScrollBar>(ctl::kAgcBar);
  agc->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(shell->Ui().State(ctl::kAgcBar), 1);
}

TEST_F(ShellTest, TheLastEffectEntryLoadsNone) {
  // The effect names are given in CP1251, the encoding the effect list is held in.
  actions.effects = {Cp1251FromUtf8("Бегущий огонь"), "Wave", Cp1251FromUtf8("Нет")};
  Start();
  auto* box = Widget<QComboBox>(ctl::kEffectBox);
  ASSERT_EQ(box->count(), 3);
  actions.Clear();
  ChooseItem(box, 2);
  // The last entry loads "None" whatever its text says; any other entry loads its own name, as the
  // choice of "Wave" below shows. EffectIndex follows the box's index in both cases.
  EXPECT_EQ(actions.calls, std::vector<std::string>{"LoadEffect:None"});
  EXPECT_EQ(shell->LightEngine().State().EffectIndex, 2);
  actions.Clear();
  ChooseItem(box, 1);
  EXPECT_EQ(actions.calls, std::vector<std::string>{"LoadEffect:Wave"});
  EXPECT_EQ(shell->LightEngine().State().EffectIndex, 1);
}

TEST_F(ShellTest, ChoosingTheCurrentPresetDoesNothing) {
  actions.presets = {"Party", "Calm"};
  Start();
  // The preset name is set after Start, so choosing "Party" again matches the current preset.
  shell->Files().PresetName.Set("Party");
  auto* box = Widget<QComboBox>(ctl::kPresetBox);
  actions.Clear();
  ChooseItem(box, 0);
  EXPECT_TRUE(actions.calls.empty());
  ChooseItem(box, 1);
  // Switching presets saves the current one under its old name, then loads the new one, and the
  // stored name becomes the new one.
  const std::vector<std::string> expected = {"SavePreset:Party", "LoadPreset:Calm"};
  EXPECT_EQ(actions.calls, expected);
  EXPECT_EQ(shell->Files().PresetName.Get(), "Calm");
}

TEST_F(ShellTest, ALanguageChangeKeepsTheSelections) {
  actions.languages = {"English", "Deutsch"};
  actions.presets = {"Party", "Calm"};
  actions.effects = {"One", "Two", "None"};
  Start();
  Controls& controls = shell->Ui();
  // Mode, preset, effect and pin selections are set through the model first, so the test can check
  // that a language change leaves them in place.
  controls.SetState(ctl::kModeBox, 4);
  controls.SetState(ctl::kPresetBox, 1);
  controls.SetState(ctl::kEffectBox, 1);
  shell->LightEngine().State().EffectIndex = 1;
  controls.SetState(ctl::PinBox(3), 7);
  actions.Clear();
  ChooseItem(Widget<QComboBox>(ctl::kLanguageBox), 0);
  // A language change saves the settings, refills the effect box and applies the chosen language's
  // file. It then restores each box's index, even though the items were refilled or renamed.
  const std::vector<std::string> expected = {"SaveOnLanguageChange", "FillEffectBox",
                                             "ApplyLanguage:English.lng"};
  EXPECT_EQ(actions.calls, expected);
  EXPECT_EQ(shell->Files().LanguageName.Get(), "English");
  EXPECT_EQ(Widget<QComboBox>(ctl::kModeBox)->currentIndex(), 4);
  EXPECT_EQ(Widget<QComboBox>(ctl::kPresetBox)->currentIndex(), 1);
  EXPECT_EQ(Widget<QComboBox>(ctl::kEffectBox)->currentIndex(), 1);
  EXPECT_EQ(Widget<QComboBox>(ctl::kLanguageBox)->currentIndex(), 0);
  EXPECT_EQ(Widget<QComboBox>(ctl::PinBox(3))->currentIndex(), 7);
  // The same language again is no change.
  actions.Clear();
  ChooseItem(Widget<QComboBox>(ctl::kLanguageBox), 0);
  EXPECT_TRUE(actions.calls.empty());
}

TEST_F(ShellTest, TheExitItemSavesSuspendsAndEnds) {
  RecordingThresholds thresholds(actions.calls);
  Start();
  EngineHooks hooks = shell->LightEngine().Hooks();
  hooks.thresholds = &thresholds;
  shell->LightEngine().SetHooks(hooks);
  // Thresholds are saved on exit only in manual mode, which is why the mode is set here and why
  // SaveThresholds comes first.
  shell->LightEngine().State().LightMode = kModeManual;
  shell->Files().PresetName.Set("Party");
  actions.Clear();
  shell->OnMenuItem(TrayIcon::kExitItem);
  const std::vector<std::string> expected = {"SaveThresholds", "SaveOnExitKeys", "SavePreset:Party",
                                             "RestoreLockStates", "AllOffSequence"};
  EXPECT_EQ(actions.calls, expected);
  // Exiting leaves the outputs suspended, marks the exit as requested, and calls the quit function
  // once.
  EXPECT_EQ(shell->LightEngine().State().OutputsSuspended, 1);
  EXPECT_TRUE(shell->ExitRequested());
  EXPECT_EQ(quits, 1);
}

TEST_F(ShellTest, ClosingTheWindowSavesWithItsPositionAndEnds) {
  // The first two early values are the window's x and y, as TheWindowOpensWhereTheSettingsPutIt
  // shows.
  actions.early = {40, 60, 0, 0};
  Start();
  actions.Clear();
  shell->Window()->close();
  // The position is read back from the window, so the expected string matches wherever the window
  // system actually placed it.
  const std::string position = "SaveOnCloseKeys:" + std::to_string(shell->Window()->x()) + "," +
                               std::to_string(shell->Window()->y());
  const std::vector<std::string> expected = {"CloseSerialPort", position,
                                             "SavePreset:", "RestoreLockStates", "AllOffSequence"};
  EXPECT_EQ(actions.calls, expected);
  EXPECT_EQ(shell->LightEngine().State().OutputsSuspended, 1);
  EXPECT_EQ(quits, 1);
  // A second close request in the same pass does not save again.
  shell->OnCloseRequested();
  // The calls recorded so far are counted again, so a second save would show up as extra entries.
  EXPECT_EQ(actions.calls.size(), expected.size());
}

TEST_F(ShellTest, TheWindowOpensWhereTheSettingsPutIt) {
  actions.early = {40, 60, 0, 0};
  Start();
  EXPECT_EQ(shell->Window()->pos(), QPoint(40, 60));
  EXPECT_EQ(shell->Window()->size(), QSize(180, 285));
}

TEST_F(ShellTest, WithoutTheLibraryTheBuiltInWarningShowsAndStartUpStops) {
  actions.missing_port_library = "libieee1284.so.3";
  // The shell is built by hand instead of through Start, because Start requires StartUp to
  // succeed.
  shell = std::make_unique<AppShell>(actions, autostart, ShellOptions{false, false, ""});
  QString title, text;
  shell->SetWarning([&](const QString& t, const QString& m) { title = t, text = m; });
  // StartUp reports failure after only two steps and never creates the window. The warning names
  // the missing file in the built-in Russian text.
  EXPECT_FALSE(shell->StartUp());
  EXPECT_EQ(title, Utf8("Файл отсутствует!"));
  EXPECT_EQ(text, Utf8("Для работы программы\r\nтребуется файл libieee1284.so.3"));
  EXPECT_EQ(shell->Window(), nullptr);
  const std::vector<std::string> expected = {"ReadEarlySettings", "LoadPortLibrary"};
  EXPECT_EQ(actions.calls, expected);
}

TEST_F(ShellTest, IndicatorsShowTheEngineCopies) {
  Start();
  // Channel 5 is lit in the engine. The indicators show the engine's values only after
  // RefreshIndicators copies them across.
  shell->LightEngine().SetChannel(5, 1);
  shell->Window()->RefreshIndicators();
  const QImage& lamp = shell->Window()->Indicator(5)->Image();
  // Pixel (3, 10) lies inside the 8 by 80 lamp. A lit lamp reads red, and the unlit neighbour
  // reads 187 grey.
  EXPECT_EQ(lamp.pixel(3, 10), qRgb(255, 0, 0));
  EXPECT_EQ(shell->Window()->Indicator(6)->Image().pixel(3, 10), qRgb(187, 187, 187));
}

TEST_F(ShellTest, ARightClickOnAnIndicatorChoosesItsColour) {
  Start();
  QColor next = QColor(0, 0, 255);
  // The chooser is replaced so no dialog opens; the test changes its answer through the captured
  // variable.
  shell->SetColourChooser([&] { return next; });
  actions.Clear();
  QTest::mouseClick(shell->Window()->Indicator(7), Qt::RightButton);
  // The saved number has blue in its high byte: 255 times 65536 is 16711680.
  EXPECT_EQ(actions.calls, std::vector<std::string>{"SaveChannelColour:7:16711680"});
  // An invalid QColor counts as a cancelled choice. That click, and a left click on another lamp,
  // save nothing, so the record keeps its one entry.
  next = QColor();  // cancelled
  QTest::mouseClick(shell->Window()->Indicator(7), Qt::RightButton);
  QTest::mouseClick(shell->Window()->Indicator(8), Qt::LeftButton);
  EXPECT_EQ(actions.calls.size(), 1u);
}

// The four bars side by side show their names, and follow a new language.
TEST_F(ShellTest, TheLevelAndOutputBarsCarryTheirNames) {
  Start();
  auto caption = [&](int number) {
    // static_cast assumes these four controls are built as CaptionedScrollBar.
    return static_cast<CaptionedScrollBar*>(shell->Window()->Control(number))->Caption();
  };
  EXPECT_EQ(caption(ctl::kLevelBar), Utf8("Уровень"));
  EXPECT_EQ(caption(ctl::kAgcBar), Utf8("АРУ"));
  EXPECT_EQ(caption(ctl::kBrightBar), Utf8("Яркость"));
  EXPECT_EQ(caption(ctl::kStepBar), Utf8("Шаг"));
  shell->Ui().SetText(ctl::kLevelBar, "Level");
  // Pending events are processed before the caption is read, so an update that travels through the
  // event loop is seen.
  QCoreApplication::processEvents();
  EXPECT_EQ(caption(ctl::kLevelBar), QStringLiteral("Level"));
}

// Each button registers or unregisters, and the one of the state autostart
// is already in is greyed, from the start on.
TEST_F(ShellTest, TheAutostartButtonsRegisterUnregisterAndShowTheState) {
  // Autostart is already on, so from start-up the add button is greyed and the remove button is
  // active.
  autostart.on = true;
  Start();
  // The window is widened so the autostart buttons, which lie outside the narrow window, can be
  // clicked.
  shell->Window()->ToggleWidth();
  QWidget* add = shell->Window()->Control(ctl::kAutostartAddButton);
  QWidget* remove = shell->Window()->Control(ctl::kAutostartRemoveButton);
  EXPECT_FALSE(add->isEnabled());
  EXPECT_TRUE(remove->isEnabled());
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_TRUE(add->isEnabled());
  EXPECT_FALSE(remove->isEnabled());
  QTest::mouseClick(add, Qt::LeftButton);
  // Each click reaches autostart as on or off with the program's name, and the greyed button swaps
  // each time.
  const std::vector<std::string> expected = {"off:Lumiglow", "on:Lumiglow"};
  EXPECT_EQ(autostart.calls, expected);
  EXPECT_FALSE(add->isEnabled());
}

TEST_F(ShellTest, TheEffectFileButtonRefillsTheBoxFromTheChosenFile) {
  actions.effects = {"One", "Two", "None"};
  Start();
  shell->LightEngine().State().EffectIndex = 0;
  QString title, filter;
  shell->SetFileChooser([&](const QString& t, const QString& f) {
    title = t, filter = f;
    // The chosen file lies in the fixture's current folder, so only its bare name is stored.
    return QString::fromStdString(folder.Folder() + "party.sdu");
  });
  actions.Clear();
  QTest::mouseClick(shell->Window()->Control(ctl::kLoadEffectButton), Qt::LeftButton);
  EXPECT_EQ(title, Utf8("Открыть файл"));
  EXPECT_EQ(filter, Utf8("Файлы эффектов (*.sdu)"));
  EXPECT_EQ(shell->Files().EffectFileName.Get(), "party.sdu");  // in the current folder: bare
  // The box is refilled from the new file and entry "Two" is loaded. The box's state becomes 1,
  // while the engine's EffectIndex stays 0.
  const std::vector<std::string> expected = {"FillEffectBox", "LoadEffect:Two"};
  EXPECT_EQ(actions.calls, expected);
  EXPECT_EQ(shell->Ui().State(ctl::kEffectBox), 1);
  EXPECT_EQ(shell->LightEngine().State().EffectIndex, 0);

  // A file from another folder keeps its folder, or it could not be opened.
  shell->SetFileChooser([](const QString&, const QString&) { return QString("/opt/fx/wave.sdu"); });
  QTest::mouseClick(shell->Window()->Control(ctl::kLoadEffectButton), Qt::LeftButton);
  EXPECT_EQ(shell->Files().EffectFileName.Get(), "/opt/fx/wave.sdu");

  actions.Clear();  // cancelled: nothing
  // An empty QString from the chooser means the dialog was cancelled: nothing is stored, refilled
  // or loaded.
  shell->SetFileChooser([](const QString&, const QString&) { return QString(); });
  QTest::mouseClick(shell->Window()->Control(ctl::kLoadEffectButton), Qt::LeftButton);
  EXPECT_TRUE(actions.calls.empty());
}

TEST_F(ShellTest, TheKeyboardToggleRecordsAndRestoresTheLocks) {
  Start();
  shell->Window()->ToggleWidth();
  actions.Clear();
  auto* button = shell->Window()->Control(ctl::kKeyboardButton);
  // Turning the toggle on records the lock states, and turning it off restores them; the model's
  // state follows each click.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(shell->Ui().State(ctl::kKeyboardButton), 1);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(shell->Ui().State(ctl::kKeyboardButton), 0);
  const std::vector<std::string> expected = {"RecordLockStates", "RestoreLockStates"};
  EXPECT_EQ(actions.calls, expected);
}

TEST_F(ShellTest, WithoutATrayTheWindowShowsAtStartAndMinimisingKeepsIt) {
  // This test covers a desktop with no tray, so it is skipped on a desktop that has one.
  if (TrayIcon::Available()) GTEST_SKIP() << "this desktop has a notification area";
  Start();
  EXPECT_FALSE(shell->TrayInUse());
  EXPECT_TRUE(shell->Window()->isVisible());
  // Without a tray there would be no way back to a hidden window, so minimising leaves it visible.
  shell->OnMinimised();
  QCoreApplication::processEvents();
  EXPECT_TRUE(shell->Window()->isVisible());
}

TEST_F(ShellTest, TheTrayMenuShowsAndHidesTheWindow) {
  Start();
  shell->OnMenuItem(TrayIcon::kHideItem);
  EXPECT_FALSE(shell->Window()->isVisible());
  shell->OnMenuItem(TrayIcon::kShowItem);
  EXPECT_TRUE(shell->Window()->isVisible());
  shell->OnMenuItem(TrayIcon::kHideItem);
  // A left press on the tray icon shows the hidden window, just as the show item does.
  shell->OnTrayLeftPress();
  EXPECT_TRUE(shell->Window()->isVisible());
  // None of these tray actions ends the program.
  EXPECT_EQ(quits, 0);
}

TEST_F(ShellTest, MovesStoreThePositionButTheProgramsOwnPlacingDoesNot) {
  Start();
  actions.Clear();
  shell->Window()->move(120, 80);  // placed by the program: no event from the window system
  QCoreApplication::processEvents();
  EXPECT_TRUE(actions.calls.empty());
  // OnMoved is the entry a move by the window system reaches, and only that path saves the
  // position.
  shell->OnMoved();
  EXPECT_EQ(actions.calls, std::vector<std::string>{"SaveWindowPosition"});
}

TEST_F(ShellTest, AComPortChoiceOpensThePort) {
  Start();
  // The empty item comes first, so the port is chosen at index 1.
  shell->Ui().AddItem(ctl::kComPortBox, "");
  shell->Ui().AddItem(ctl::kComPortBox, "/dev/ttyUSB0");
  actions.Clear();
  ChooseItem(Widget<QComboBox>(ctl::kComPortBox), 1);
  EXPECT_EQ(actions.calls, std::vector<std::string>{"OpenChosenSerialPort"});
}

}  // namespace
}  // namespace lumiglow::testing
