/*
 * Builds the main window and keeps it in step with the control store. The constructor only sets
 * the frame, size, font and position and hooks the store's observer. BuildControls then creates
 * one group of widgets at a time from the control table, shows each widget's stored state and
 * binds its signals; the pins-and-indicators group also starts the indicator timer. User actions
 * write the store and then reach the listener as control events, while store changes come back
 * through OnStoreChange. Minimising, user moves and close requests are passed to the listener and
 * not handled here.
 */
#include "app/window/main_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMoveEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QThread>

#include "app/window/control_widgets.h"
#include "app/window/qt_text.h"
#include "engine/engine.h"

namespace lumiglow {
namespace {

// The tests run in order, so a number inside the first range is never checked against the later
// ones; whatever matches none of them belongs to the panels.
MainWindow::ControlGroup GroupOf(int number) {
  using G = MainWindow::ControlGroup;
  if (number >= ctl::kThresholdBar1 && number <= ctl::kModeBox) return G::kBarsAndModeBox;
  if (number == ctl::kEffectBox) return G::kEffectBox;
  // Each pin range covers 18 numbers from its first member, and every number from the first band
  // indicator upward counts as part of this group.
  if ((number >= ctl::kPinBox1 && number < ctl::kPinBox1 + 18) ||
      (number >= ctl::kPinLabel1 && number < ctl::kPinLabel1 + 18) ||
      number >= ctl::kBandIndicator1)
    return G::kPinsAndIndicators;
  return G::kPanels;
}

// The timer fires up to 40 times a second, but each tick costs little when nothing changed,
// because RefreshIndicators compares version numbers first.
constexpr int kIndicatorPollMs = 25;
constexpr int kFontPixels = 10;

}  // namespace

// With CustomizeWindowHint only the listed hints apply, so the frame has a title, a system menu
// and minimise and close buttons, but no maximise button.
MainWindow::MainWindow(Controls& controls, Engine& engine, WindowListener& listener, int x, int y)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                           Qt::CustomizeWindowHint),
      controls_(controls),
      engine_(engine),
      listener_(listener) {
  setWindowTitle(QStringLiteral("Lumiglow"));
  setFixedSize(kNarrowWidth, kHeight);
  // The controls keep their pixel places, so the texts take a small face to fit them.
  QFont small = font();
  small.setPixelSize(kFontPixels);
  setFont(small);
  move(x, y);
  // Every store change, from any thread, arrives here; the destructor removes this observer so no
  // change can reach a destroyed window.
  controls_.SetObserver([this](int number, ControlChange) { OnStoreChange(number); });
  indicator_timer_.setInterval(kIndicatorPollMs);
  QObject::connect(&indicator_timer_, &QTimer::timeout, this, [this] { RefreshIndicators(); });
}

MainWindow::~MainWindow() {
  controls_.SetObserver(nullptr);
}

void MainWindow::BuildControls(ControlGroup group) {
  for (const ControlSpec& spec : Controls::Table()) {
    if (GroupOf(spec.number) != group) continue;
    QWidget* widget;
    if (spec.kind == ControlKind::kImage) {
      const int number = spec.number;
      // The indicator's callback reports whether the right button was used; OnWindowControl reads
      // that flag to save a channel colour.
      widget = new BandIndicator(this, [this, number](bool right) {
        Emit(ControlEvent{number, false, right});
      });
      widget->setGeometry(spec.geometry.x, spec.geometry.y, spec.geometry.w, spec.geometry.h);
      widget->setObjectName(QStringLiteral("control_%1").arg(number));
      widget->setProperty("controlNumber", number);
    } else {
      widget = CreateControlWidget(spec, this);
    }
    // A control that gets no widget is skipped and keeps a null slot, so Control() keeps returning
    // null for it.
    if (widget == nullptr) continue;
    widgets_[spec.number] = widget;
    // The stored value is shown before Bind connects any signal, so this first display cannot
    // reach the listener as a user event.
    Refresh(spec.number);
    Bind(widget, spec.number);
    widget->show();
  }
  if (group == ControlGroup::kPinsAndIndicators) {
    // All ones instead of the field's initial 0, so the first RefreshIndicators draws every
    // indicator even while the engine's version is still 0.
    indicators_shown_ = ~uint64_t{0};
    RefreshIndicators();
    indicator_timer_.start();
  }
}

// Slots start out null because the array is value-initialised, and numbers outside
// 0..kHighestNumber also give null.
QWidget* MainWindow::Control(int number) const {
  return number >= 0 && number <= ctl::kHighestNumber ? widgets_[number] : nullptr;
}

BandIndicator* MainWindow::Indicator(int channel) const {
  if (channel < 1 || channel > ctl::kChannelCount) return nullptr;
  // The cast relies on BuildControls having put a BandIndicator in this slot; before that group is
  // built the slot is null.
  return static_cast<BandIndicator*>(widgets_[ctl::BandIndicator(channel)]);
}

void MainWindow::Bind(QWidget* widget, int number) {
  // Bars and number boxes: every new value is the state and an event.
  const auto value_changed = [this, number](int value) {
    controls_.SetStateFromWidget(number, value);
    Emit(ControlEvent{number});
  };
  switch (controls_.Kind(number)) {
    case ControlKind::kScrollBar:
    case ControlKind::kTrackBar:
      QObject::connect(static_cast<QAbstractSlider*>(widget), &QAbstractSlider::valueChanged, this,
                       value_changed);
      break;
    case ControlKind::kSpinBox:
      QObject::connect(static_cast<QSpinBox*>(widget), &QSpinBox::valueChanged, this,
                       value_changed);
      break;
    case ControlKind::kToggleButton:
      QObject::connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this,
                       [this, number](bool down) {
                         controls_.SetStateFromWidget(number, down ? 1 : 0);
                         Emit(ControlEvent{number});
                       });
      break;
    case ControlKind::kPushButton:
    case ControlKind::kImageButton:
      QObject::connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this,
                       [this, number] { Emit(ControlEvent{number}); });
      break;
    case ControlKind::kComboBox:
      QObject::connect(static_cast<QComboBox*>(widget), &QComboBox::activated, this,
                       [this, number](int index) {
                         // This is compared before the store is written. Choosing the entry that
                         // is already selected still sends an event, with changed set to false.
                         const bool changed = controls_.State(number) != index;
                         controls_.SetStateFromWidget(number, index);
                         Emit(ControlEvent{number, changed});
                       });
      break;
    case ControlKind::kLineEdit:
      // One event when the typing is done (Enter or the focus leaving), and
      // only for a new text.
      QObject::connect(static_cast<QLineEdit*>(widget), &QLineEdit::editingFinished, this,
                       [this, number, widget] {
                         // The text is trimmed and converted to CP1251 first, so an edit that only
                         // adds spaces around the text counts as no change.
                         const std::string text =
                             Cp1251Text(static_cast<QLineEdit*>(widget)->text().trimmed());
                         if (text == controls_.Text(number)) return;
                         controls_.SetTextFromWidget(number, text);
                         Emit(ControlEvent{number});
                       });
      break;
    default:
      break;
  }
}

void MainWindow::OnStoreChange(int number) {
  if (number < 0 || number > ctl::kHighestNumber) return;
  if (QThread::currentThread() == thread()) {
    Refresh(number);
    return;
  }
  // One queued refresh per control at a time; it shows the latest state.
  if (refresh_pending_[number].exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this, number] {
        // The flag is cleared before the refresh, so a change made while the refresh runs queues
        // another one and is not lost.
        refresh_pending_[number] = false;
        Refresh(number);
      },
      Qt::QueuedConnection);
}

void MainWindow::Refresh(int number) {
  RefreshControlWidget(widgets_[number], controls_, number);
}

void MainWindow::Emit(ControlEvent event) {
  listener_.OnControlEvent(event);
}

void MainWindow::ToggleWidth() {
  // Any width other than the wide one switches to wide; setFixedSize changes only the size, not
  // the position.
  if (width() == kWideWidth) {
    setFixedSize(kNarrowWidth, kHeight);
  } else {
    setFixedSize(kWideWidth, kWideHeight);
  }
}

WindowPosition MainWindow::Position() const {
  return {x(), y(), isMinimized()};
}

void MainWindow::RefreshIndicators() {
  const uint64_t version = engine_.IndicatorsVersion();
  if (version == indicators_shown_) return;
  indicators_shown_ = version;
  for (int channel = 1; channel <= ctl::kChannelCount; ++channel) {
    if (BandIndicator* indicator = Indicator(channel))
      indicator->SetPicture(engine_.IndicatorPictureOf(channel));
  }
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Only a state change that leaves the window minimised is reported.
  if (event->type() == QEvent::WindowStateChange && isMinimized()) listener_.OnMinimised();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // Only moves the window system reports (not ours), and not the window
  // manager's placing of a window that has just appeared: the user's own.
  if (event->spontaneous() && isVisible() && shown_.isValid() && shown_.elapsed() >= kPlacementMs)
    listener_.OnMoved();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The clock restarts on each show, so each appearance gets its own placement window.
  shown_.start();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The close request is the program's exit path; the shell ends the loop.
  event->ignore();
  listener_.OnCloseRequested();
}

}  // namespace lumiglow
