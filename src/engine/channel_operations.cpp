// SetChannel, ResetBands, ZeroThresholds and the drawing they share.
#include <algorithm>

#include "engine/band_table.h"
#include "engine/engine.h"
#include "engine/lpt_weights.h"

namespace lumiglow {

Engine::Engine(Controls& controls) : controls_(controls), spectrum_(kSpectrumSize + 1, 0.0f) {}

void Engine::SetChannel(int channel, int state) {
  std::lock_guard lock(engine_mutex_);
  SetChannelLocked(channel, state);
}

void Engine::SetChannelLocked(int channel, int state) {
  // Only 0 to 18 are taken; channel 0 stands for all of them.
  if (channel >= 19 || channel < 0) return;
  // The invert button flips the state before it is stored, drawn and weighted, so with inversion
  // on SetChannel(0, 0) lights every channel.
  if (controls_.State(ctl::kInvertButton) == 1) state = state == 0 ? 1 : 0;
  state_.ChannelStates[channel] = state;
  // Only a lit channel adds its weights to LptData and LptControl; an off state adds nothing here.
  if (state != 0) {
    const LptWeight weight = LptWeightOf(channel);
    if (weight.data != 0) state_.LptData = state_.LptData + weight.data;
    if (weight.control != 0) state_.LptControl = state_.LptControl + weight.control;
  }
  // The canvas is drawn once, and that one picture is copied to every indicator the channel
  // covers.
  canvas_.DrawChannelLight(channel, state, colours_);
  if (channel == 0) {
    // Channel 0 stores its state in channels 1 to 18 and gives all 18 indicators its single
    // picture.
    for (int c = 1; c <= 18; ++c) state_.ChannelStates[c] = state;
    for (int c = 1; c <= 18; ++c) CopyCanvasTo(c);
  } else {
    CopyCanvasTo(channel);
  }
}

void Engine::CopyCanvasTo(int channel) {
  // indicators_ counts from 0, so channel c lands in slot c - 1; callers pass a channel from 1 to
  // 18.
  indicators_[channel - 1] = canvas_.Current();
  // Every writer holds the engine mutex: a plain increment, no locked add.
  indicators_version_.store(indicators_version_.load(std::memory_order_relaxed) + 1,
                            std::memory_order_release);
}

void Engine::DrawBandIndicator(int band) {
  std::lock_guard lock(engine_mutex_);
  DrawBandIndicatorLocked(band);
}

void Engine::DrawBandIndicatorLocked(int band) {
  if (band < 0 || band >= kBandCount) return;
  float value = state_.BandLevels[band];
  // A level above 30 is drawn as 30, and later readers see 30 too.
  if (value > 30.0f) {
    value = 30.0f;
    state_.BandLevels[band] = value;  // the shared value itself is limited
  }
  canvas_.DrawBandGraph(value, colours_);
  // Band b's graph goes to indicator b + 1, the same slot channel b + 1 uses.
  CopyCanvasTo(band + 1);
}

void Engine::ResetBands() {
  std::lock_guard lock(engine_mutex_);
  // All levels are zeroed before any is drawn, so every draw shows an empty graph.
  for (int b = 0; b < kBandCount; ++b) state_.BandLevels[b] = 0.0f;
  for (int b = 0; b < kBandCount; ++b) DrawBandIndicatorLocked(b);
}

void Engine::ZeroThresholds() {
  std::lock_guard lock(engine_mutex_);
  for (int c = 1; c <= 18; ++c) controls_.SetState(ctl::ThresholdBar(c), 0);
}

IndicatorPicture Engine::IndicatorPictureOf(int channel) const {
  IndicatorCanvas::Content content;
  {
    std::lock_guard lock(engine_mutex_);
    // An out-of-range channel is clamped to 1 to 18 instead of rejected; only the copy is made
    // under the lock, and rendering happens after the lock is released.
    content = indicators_[std::clamp(channel, 1, 18) - 1];
  }
  return IndicatorCanvas::Render(content);
}

// Both ends are included: Random(2) gives 0, 1 or 2.
int Engine::Random(int n) { return std::uniform_int_distribution<int>(0, n)(random_); }

// With no threshold file connected, loading and saving do nothing.
void Engine::LoadThresholds() {
  if (hooks_.thresholds) hooks_.thresholds->LoadThresholds();
}

void Engine::SaveThresholds() {
  if (hooks_.thresholds) hooks_.thresholds->SaveThresholds();
}

}  // namespace lumiglow
