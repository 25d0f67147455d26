#include "app/window/source_box.h"

#include <QGuiApplication>
#include <QWindow>
#include <chrono>

#include "app/headless/open_input.h"
#include "settings/input_setting.h"

namespace lumiglow {
namespace {

// A local server answers in milliseconds; a hung one must not hold the list.
constexpr std::chrono::milliseconds kListTimeout{1500};

// Hidden in the tray nobody reads the list: the server is not asked then.
bool AnyWindowShown() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible() && window->type() == Qt::Window) return true;
  }
  return false;
}

std::vector<PulseSourceInfo> ListSources() {
  std::vector<PulseSourceInfo> sources;
  std::string error;
  ListPulseSources(sources, error, kListTimeout);  // no server: no sources
  return sources;
}

}  // namespace

SourceBox::SourceBox(Controls& controls, const UiTexts& texts, PulseRecordingSource* capture,
                     std::string input, bool given)
    : controls_(controls),
      texts_(texts),
      capture_(capture),
      input_(std::move(input)),
      given_(given) {
  Show();
  if (!capture_) return;  // a file or the demo: nothing to list or switch
  QObject::connect(&relist_timer_, &QTimer::timeout, [this] {
    TakeListing();
    if (AnyWindowShown()) StartListing();
  });
  QObject::connect(&tooltip_timer_, &QTimer::timeout, [this] {
    TakeListing();
    // A source that came or went changes the capture's state: list anew.
    const CaptureState state = capture_->State();
    if (state != listed_state_) {
      listed_state_ = state;
      StartListing();
    }
    UpdateTooltip();
  });
  StartListing();
  relist_timer_.start(kRelistMs);
  tooltip_timer_.start(kTooltipMs);
}

SourceBox::~SourceBox() {
  if (listing_.valid()) listing_.wait();
}

void SourceBox::StartListing() {
  if (!listing_.valid()) listing_ = std::async(std::launch::async, ListSources);
}

void SourceBox::TakeListing() {
  if (!listing_.valid() || listing_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return;
  std::vector<PulseSourceInfo> sources = listing_.get();
  if (sources.size() == sources_.size() &&
      std::equal(sources.begin(), sources.end(), sources_.begin(),
                 [](const PulseSourceInfo& a, const PulseSourceInfo& b) {
                   return a.name == b.name && a.description == b.description;
                 }))
    return;
  sources_ = std::move(sources);
  Show();
}

void SourceBox::RelistNow() {
  if (!capture_) return;
  StartListing();
  listing_.wait();
  TakeListing();
}

void SourceBox::Show() {
  std::vector<SourceItem> items = SourceBoxItems(sources_, input_, texts_);
  bool same = items.size() == items_.size();
  for (std::size_t i = 0; same && i < items.size(); ++i)
    same = items[i].text == items_[i].text && items[i].choice == items_[i].choice;
  if (!same) {
    // Rebuilt only when something changed, so an open list is left alone.
    items_ = std::move(items);
    controls_.ClearItems(ctl::kSourceBox);
    for (const SourceItem& item : items_) controls_.AddItem(ctl::kSourceBox, item.text);
  }
  controls_.SetState(ctl::kSourceBox, SourceItemIndex(items_, input_));
  UpdateTooltip();
}

void SourceBox::Retell() {
  items_.clear();
  Show();
}

void SourceBox::UpdateTooltip() {
  const CaptureState state = capture_ ? capture_->State() : CaptureState::kConnecting;
  const std::string heard = capture_ ? capture_->HeardSource() : std::string();
  const std::string tip = SourceTooltip(items_, input_, sources_, heard, state, given_, texts_);
  if (tip != controls_.Tooltip(ctl::kSourceBox)) controls_.SetTooltip(ctl::kSourceBox, tip);
}

void SourceBox::OnChosen() {
  const int index = controls_.State(ctl::kSourceBox);
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  const std::string choice = items_[static_cast<std::size_t>(index)].choice;
  const std::optional<CaptureTarget> target = LiveTarget(choice);
  if (!capture_ || !target) {
    controls_.SetState(ctl::kSourceBox, SourceItemIndex(items_, input_));
    return;
  }
  // The user's own choice: followed at once and kept, even over --input.
  SaveInputSetting(choice);
  given_ = false;
  if (choice == input_) return;
  input_ = choice;
  capture_->Retarget(*target);
  Show();
}

}  // namespace lumiglow
