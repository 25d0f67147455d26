/*
 * Keeps the sound-source box in step with the server's sources and the capture. The constructor
 * fills the box; the owner then calls Tick repeatedly, which collects a finished background
 * listing from an async future, starts a new one when the capture's state changes or, while the
 * box is looked at, every kRelistPeriod, and refreshes the tooltip. At most one listing is in
 * flight, since StartListing returns while the future is still valid. OnChosen saves the chosen
 * entry and retargets the capture; without a capture nothing is listed or switched.
 */
#include "app/core/source_chooser.h"

#include <algorithm>

#include "app/core/open_input.h"
#include "settings/input_setting.h"

namespace lumiglow {
namespace {

// A local server answers in milliseconds; a hung one must not hold the list.
constexpr std::chrono::milliseconds kListTimeout{1500};

std::vector<PulseSourceInfo> ListServerSources() {
  std::vector<PulseSourceInfo> sources;
  std::string error;
  // The error is not used: a failed or timed-out listing yields an empty vector, and the box keeps
  // only its fixed entries.
  ListPulseSources(sources, error, kListTimeout);  // no server: no sources
  return sources;
}

bool SameSources(const std::vector<PulseSourceInfo>& a, const std::vector<PulseSourceInfo>& b) {
  // With four iterators, lists of different lengths compare unequal; `is_monitor` is not compared.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const PulseSourceInfo& x, const PulseSourceInfo& y) {
                      return x.name == y.name && x.description == y.description;
                    });
}

bool SameItems(const std::vector<SourceItem>& a, const std::vector<SourceItem>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const SourceItem& x, const SourceItem& y) {
                      return x.text == y.text && x.choice == y.choice;
                    });
}

}  // namespace

SourceChooser::SourceChooser(Controls& controls, const UiTexts& texts,
                             PulseRecordingSource* capture, std::string input, bool given,
                             Lister lister)
    : controls_(controls),
      texts_(texts),
      capture_(capture),
      input_(std::move(input)),
      given_(given),
      lister_(lister ? std::move(lister) : Lister(ListServerSources)) {
  Show();
  // A file or the demo: nothing to list or switch.
  if (capture_) StartListing();
}

SourceChooser::~SourceChooser() {
  // Waits for a listing still running before the members it may outlive go.
  if (listing_.valid()) listing_.wait();
}

void SourceChooser::Tick(bool looked_at) {
  if (!capture_) return;
  // `listed_state_` starts as kConnecting, so the first Tick that sees another state lists anew
  // and shows the box.
  TakeListing();
  // A source that came or went changes the capture's state: list anew.
  const CaptureState state = capture_->State();
  const auto now = std::chrono::steady_clock::now();
  if (state != listed_state_) {
    listed_state_ = state;
    StartListing();
    Show();  // the box names a missing server itself
  } else if (looked_at && now >= next_relist_) {
    StartListing();
  }
  UpdateTooltip();
}

void SourceChooser::StartListing() {
  // The future stays valid until TakeListing calls get, which is what keeps listings from
  // overlapping.
  if (listing_.valid()) return;
  // The period counts from the start of a listing, not from its end.
  next_relist_ = std::chrono::steady_clock::now() + kRelistPeriod;
  listing_ = std::async(std::launch::async, lister_);
}

void SourceChooser::TakeListing() {
  // A zero wait polls the future without blocking the owner's thread.
  if (!listing_.valid() || listing_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return;
  std::vector<PulseSourceInfo> sources = listing_.get();
  // An unchanged listing leaves the box untouched.
  if (SameSources(sources, sources_)) return;
  sources_ = std::move(sources);
  Show();
}

void SourceChooser::RelistNow() {
  if (!capture_) return;
  StartListing();
  // If a listing was already running, StartListing returned early and this waits for that one.
  listing_.wait();
  TakeListing();
}

void SourceChooser::Show() {
  std::vector<SourceItem> items = SourceBoxItems(
      sources_, input_, texts_, capture_ ? capture_->State() : CaptureState::kListening);
  if (!SameItems(items, items_)) {
    // Rebuilt only when something changed, so an open list is left alone.
    items_ = std::move(items);
    controls_.ClearItems(ctl::kSourceBox);
    for (const SourceItem& item : items_) controls_.AddItem(ctl::kSourceBox, item.text);
  }
  // The index may be -1 when no entry matches the input.
  controls_.SetState(ctl::kSourceBox, SourceItemIndex(items_, input_));
  UpdateTooltip();
}

void SourceChooser::Retell() {
  // Emptying the items makes the next comparison differ, so the box is rebuilt with the new texts.
  items_.clear();
  Show();
}

void SourceChooser::UpdateTooltip() {
  const CaptureState state = capture_ ? capture_->State() : CaptureState::kConnecting;
  const std::string heard = capture_ ? capture_->HeardSource() : std::string();
  const std::string tip = SourceTooltip(items_, input_, sources_, heard, state, given_, texts_);
  if (tip != controls_.Tooltip(ctl::kSourceBox)) controls_.SetTooltip(ctl::kSourceBox, tip);
}

void SourceChooser::OnChosen() {
  const int index = controls_.State(ctl::kSourceBox);
  // Covers -1 (nothing selected) and an index from a list that no longer matches.
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  const std::string choice = items_[static_cast<std::size_t>(index)].choice;
  const std::optional<CaptureTarget> target = LiveTarget(choice);
  // A file or demo entry (empty choice) or no capture: the box is set back to the current input's
  // entry.
  if (!capture_ || !target) {
    controls_.SetState(ctl::kSourceBox, SourceItemIndex(items_, input_));
    return;
  }
  // The user's own choice: followed at once and kept, even over --input.
  SaveInputSetting(choice);
  // Cleared so the tooltip no longer carries the command-line line.
  given_ = false;
  // Re-choosing the current entry is saved but does not retarget the capture.
  if (choice == input_) {
    UpdateTooltip();
    return;
  }
  input_ = choice;
  capture_->Retarget(*target);
  Show();
}

}  // namespace lumiglow
