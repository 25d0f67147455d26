/*
 * Implements the store shared by the window and the worker: a static index maps each number to its
 * spec in the table, and a fixed array of entries holds each control's live state, texts and
 * items. Setters check that the number exists, clamp or cut the value to suit the control's kind,
 * store it, and only then call the observer, outside the lock. The FromWidget variants store
 * without notifying. States are atomics read relaxed; texts, items and combo-box selections, which
 * depend on the item list, change under the mutex.
 */
#include "controls/controls.h"

#include <algorithm>

namespace lumiglow {
namespace {

const ControlSpec& NoControl() {
  // Unknown numbers get this spec, so Kind gives kNone and LowestPosition and HighestPosition give
  // 0.
  static const ControlSpec none;
  return none;
}

const ControlSpec* SpecIndex(int number) {
  // Built once from the table; numbers with no control stay null, which is what Exists tests.
  static const auto index = [] {
    std::array<const ControlSpec*, ctl::kHighestNumber + 1> by_number{};
    for (const auto& spec : Controls::Table()) by_number[spec.number] = &spec;
    return by_number;
  }();
  if (number < 0 || number > ctl::kHighestNumber) return nullptr;
  return index[number];
}

}  // namespace

// Entries for numbers with no control keep state 0 and empty texts; each public method that takes
// a number checks Exists before it reads or writes an entry.
Controls::Controls() {
  for (const auto& spec : Table()) {
    Entry& e = entries_[spec.number];
    e.state = spec.start;
    e.text_colour = spec.text_colour;
    e.text = spec.text;
    e.tooltip = spec.tooltip;
    e.items = spec.items;
  }
}

bool Controls::Exists(int number) const {
  return SpecIndex(number) != nullptr;
}

const ControlSpec& Controls::Spec(int number) const {
  const ControlSpec* spec = SpecIndex(number);
  return spec ? *spec : NoControl();
}

int Controls::LowestPosition(int number) const {
  return Spec(number).minimum;
}

int Controls::HighestPosition(int number) const {
  const ControlSpec& s = Spec(number);
  // A scroll bar stops a page short of its maximum: a threshold bar (0, 40, page 1) tops out at
  // 39, the brightness bar (0, 18, page 3) at 15. Track bars and spin boxes reach the maximum
  // itself.
  return s.kind == ControlKind::kScrollBar ? s.maximum - s.page : s.maximum;
}

Controls::Entry& Controls::At(int number) {
  return entries_[number];
}
const Controls::Entry& Controls::At(int number) const {
  return entries_[number];
}

int Controls::State(int number) const {
  if (!Exists(number)) return 0;
  return At(number).state.load(std::memory_order_relaxed);
}

int Controls::Clamp(int number, int value, int item_count) const {
  switch (Kind(number)) {
    case ControlKind::kScrollBar:
    case ControlKind::kTrackBar:
    case ControlKind::kSpinBox:
      return std::clamp(value, LowestPosition(number), HighestPosition(number));
    case ControlKind::kToggleButton:
      return value != 0 ? 1 : 0;
    case ControlKind::kComboBox:
      // A pin box has 19 items, so 18 is kept while 19 or -5 becomes -1.
      return value >= 0 && value < item_count ? value : -1;
    default:
      return value;
  }
}

void Controls::SetStateFromWidget(int number, int value) {
  if (!Exists(number)) return;
  // The clamp reads the item count, so the lock covers both that read and the store. Otherwise a
  // ClearItems on another thread could leave a selection past the end of the emptied list.
  if (Kind(number) == ControlKind::kComboBox) {
    std::lock_guard lock(mutex_);
    At(number).state = Clamp(number, value, static_cast<int>(At(number).items.size()));
  } else {
    At(number).state = Clamp(number, value, 0);
  }
}

void Controls::SetState(int number, int value) {
  if (!Exists(number)) return;
  SetStateFromWidget(number, value);
  Notify(number, ControlChange::kState);
}

int Controls::ItemCount(int number) const {
  if (!Exists(number)) return 0;
  std::lock_guard lock(mutex_);
  return static_cast<int>(At(number).items.size());
}

std::string Controls::ItemText(int number, int index) const {
  if (!Exists(number)) return {};
  std::lock_guard lock(mutex_);
  const auto& items = At(number).items;
  if (index < 0 || index >= static_cast<int>(items.size())) return {};
  return items[index];
}

void Controls::ClearItems(int number) {
  if (!Exists(number)) return;
  {
    std::lock_guard lock(mutex_);
    At(number).items.clear();
    // The selection is reset under the same lock as the items, so no reader sees an index into an
    // emptied list.
    At(number).state = -1;
  }
  Notify(number, ControlChange::kItems);
}

void Controls::AddItem(int number, std::string text) {
  if (!Exists(number)) return;
  {
    std::lock_guard lock(mutex_);
    At(number).items.push_back(std::move(text));
  }
  Notify(number, ControlChange::kItems);
}

void Controls::SetItemText(int number, int index, std::string text) {
  if (!Exists(number)) return;
  {
    std::lock_guard lock(mutex_);
    auto& items = At(number).items;
    // An index outside the items returns before Notify, so nothing changes and the observer is not
    // called.
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    items[index] = std::move(text);
  }
  Notify(number, ControlChange::kItems);
}

std::string Controls::Text(int number) const {
  if (!Exists(number)) return {};
  std::lock_guard lock(mutex_);
  const Entry& e = At(number);
  if (Kind(number) == ControlKind::kComboBox) {
    const int selected = e.state.load(std::memory_order_relaxed);
    if (selected < 0 || selected >= static_cast<int>(e.items.size())) return {};
    return e.items[selected];
  }
  return e.text;
}

void Controls::SetTextFromWidget(int number, std::string text) {
  if (!Exists(number)) return;
  const auto longest = static_cast<std::size_t>(Spec(number).max_length);
  // Only line edits are cut: a 150-byte address keeps its first 100 bytes (kOutputTextLongest).
  // Other kinds have max_length 0 and keep their text whole.
  if (Kind(number) == ControlKind::kLineEdit && text.size() > longest) text.resize(longest);
  std::lock_guard lock(mutex_);
  At(number).text = std::move(text);
}

void Controls::SetText(int number, std::string text) {
  if (!Exists(number)) return;
  SetTextFromWidget(number, std::move(text));
  Notify(number, ControlChange::kText);
}

std::string Controls::Tooltip(int number) const {
  if (!Exists(number)) return {};
  std::lock_guard lock(mutex_);
  return At(number).tooltip;
}

void Controls::SetTooltip(int number, std::string text) {
  if (!Exists(number)) return;
  {
    std::lock_guard lock(mutex_);
    At(number).tooltip = std::move(text);
  }
  Notify(number, ControlChange::kTooltip);
}

int Controls::TextColour(int number) const {
  if (!Exists(number)) return 0;
  return At(number).text_colour.load(std::memory_order_relaxed);
}

void Controls::SetTextColour(int number, int colour) {
  if (!Exists(number)) return;
  At(number).text_colour = colour;
  Notify(number, ControlChange::kTextColour);
}

void Controls::SetObserver(Observer observer) {
  // The observer is not guarded by the mutex, so replacing it while another thread makes changes
  // would race with Notify.
  observer_ = std::move(observer);
}

void Controls::Notify(int number, ControlChange change) const {
  if (observer_) observer_(number, change);
}

}  // namespace lumiglow
