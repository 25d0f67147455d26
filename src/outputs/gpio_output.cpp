/*
 * Drives relays on GPIO lines from channel states. Settings text gives one offset per channel; the
 * used channels become a compact map whose entry i is bit i of each write; GpioOutput holds the
 * chip's lines through GpioLines and requests them again at most once a second while that fails.
 * LetGo sets the lines to 0 before releasing them, and AllOff, Retarget and the destructor all end
 * a hold through it.
 */
#include "outputs/gpio_output.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace lumiglow {
namespace {

constexpr std::chrono::seconds kRetryInterval{1};
// The kernel's limit on the lines of one request is 64; offsets beyond a
// chip's own count are the kernel's to refuse.
constexpr int64_t kMaxGpioOffset = 65535;

// Commas separate the entries when there are any (an empty entry is none),
// blanks otherwise.
std::vector<std::string> LineWords(const std::string& text) {
  // With any comma present only commas split, and blanks inside an entry are dropped: "1 2,3"
  // gives "12" and "3", and "4,,6" gives "4", "" and "6".
  const bool commas = text.find(',') != std::string::npos;
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\r';
    if (commas ? c == ',' : blank) {
      // Blank mode skips runs of blanks so no empty word appears; comma mode keeps empty entries
      // so later channels keep their positions.
      if (commas || !word.empty()) words.push_back(word);
      word.clear();
    } else if (!blank) {
      word += c;
    }
  }
  if (commas || !word.empty()) words.push_back(word);
  return words;
}

int LineOffset(const std::string& word) {
  int64_t value = 0;
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, value);
  // Anything other than a plain offset in 0..kMaxGpioOffset, -1 included, becomes kGpioNoLine.
  if (error != std::errc() || stop != end || value < 0 || value > kMaxGpioOffset)
    return kGpioNoLine;
  return static_cast<int>(value);
}

std::string OffsetList(const GpioLineMap& map) {
  std::string text;
  for (uint32_t offset : map.offsets) text += (text.empty() ? "" : " ") + std::to_string(offset);
  return text;
}

}  // namespace

bool GpioSettings::Enabled() const {
  return !chip.empty() &&
         std::any_of(lines.begin(), lines.end(), [](int line) { return line != kGpioNoLine; });
}

GpioSettings ParseGpioSettings(const std::string& chip_text, const std::string& lines_text,
                               const std::string& active_low_text) {
  GpioSettings settings;
  settings.chip = chip_text;
  const std::vector<std::string> words = LineWords(lines_text);
  // Words past the 18th are ignored; channels without a word keep kGpioNoLine from the
  // constructor.
  for (size_t i = 0; i < words.size() && i < settings.lines.size(); ++i) {
    const int line = LineOffset(words[i]);
    // A line an earlier channel already took is dropped: "5,5" leaves channel 2 without a line.
    const bool taken = std::find(settings.lines.begin(), settings.lines.begin() + i, line) !=
                       settings.lines.begin() + i;
    settings.lines[i] = taken ? kGpioNoLine : line;
  }
  settings.active_low = active_low_text == "1";
  return settings;
}

std::string GpioLinesText(const GpioSettings& settings) {
  std::string text;
  for (int line : settings.lines) text += (text.empty() ? "" : ",") + std::to_string(line);
  return text;
}

GpioLineMap MapGpioLines(const GpioSettings& settings) {
  GpioLineMap map;
  for (int c = 1; c <= 18; ++c) {
    const int line = settings.lines[c - 1];
    if (line == kGpioNoLine) continue;
    // Unused channels are skipped, so offsets and channels stay the same length and in channel
    // order.
    map.offsets.push_back(static_cast<uint32_t>(line));
    map.channels.push_back(c);
  }
  return map;
}

uint64_t GpioLineValues(const GpioLineMap& map, const std::array<int32_t, 19>& channel_states) {
  uint64_t values = 0;
  for (size_t i = 0; i < map.channels.size(); ++i)
    if (channel_states[map.channels[i]] != 0) values |= uint64_t{1} << i;
  return values;
}

GpioOutput::GpioOutput(GpioLines& lines, const GpioSettings& settings, Say say, Clock clock)
    : lines_(lines),
      settings_(settings),
      map_(MapGpioLines(settings)),
      say_(std::move(say)),
      clock_(std::move(clock)) {}

GpioOutput::~GpioOutput() {
  LetGo();
}

bool GpioOutput::EnsureHeld() {
  if (held_) return true;
  if (!settings_.Enabled()) return false;
  const auto now = clock_();
  if (tried_ && now - last_try_ < kRetryInterval) return false;
  tried_ = true;
  last_try_ = now;
  std::string detail;
  const GpioLines::Result result =
      lines_.Request(settings_.chip, map_.offsets, settings_.active_low, detail);
  held_ = result == GpioLines::Result::kOk;
  std::string line;
  switch (result) {
    case GpioLines::Result::kOk:
      line = "GPIO output on " + settings_.chip + ", lines " + OffsetList(map_) +
             (settings_.active_low ? " (active low)" : "");
      break;
    case GpioLines::Result::kMissing:
      line = "GPIO output: no GPIO chip " + settings_.chip + "; trying again";
      break;
    case GpioLines::Result::kBusy:
      line = "GPIO output: another program holds lines of " + settings_.chip + "; trying again";
      break;
    case GpioLines::Result::kRefused:
      line = "GPIO output: " + settings_.chip + ": " + detail + "; trying again";
      break;
  }
  // An identical line is told once; a changed reason from the system is told again.
  if (said_ != line) {
    said_ = line;
    say_(line);
  }
  return held_;
}

void GpioOutput::WriteFrame(const ChannelFrame& frame, int /*brightness*/) {
  if (all_off_ || !EnsureHeld()) return;
  // Every cycle, changed or not, as the other outputs get theirs.
  const uint64_t values = GpioLineValues(map_, frame.ChannelStates);
  // A failed Set means the lines are gone: they are released, marked not held, and the retry
  // interval starts from now.
  if (lines_.Set(values)) return;
  lines_.Release();
  held_ = false;
  last_try_ = clock_();
  said_ = "GPIO output: " + settings_.chip + " went away; trying again";
  say_(*said_);
}

void GpioOutput::LetGo() {
  if (!held_) return;
  // Off before letting go: a released line keeps the level it had.
  lines_.Set(0);
  lines_.Release();
  held_ = false;
}

void GpioOutput::AllOff() {
  // Set before LetGo; it stops every later WriteFrame, so the lines are never requested again.
  if (all_off_) return;
  all_off_ = true;
  LetGo();
}

void GpioOutput::Retarget(const GpioSettings& settings) {
  if (settings == settings_) return;
  LetGo();
  settings_ = settings;
  map_ = MapGpioLines(settings_);
  // Not counted as tried, so the new lines are requested at the next frame without waiting; said_
  // is cleared so that result is told even if it repeats an earlier line.
  tried_ = false;
  said_.reset();
  if (!settings_.Enabled()) say_("GPIO output off");
}

}  // namespace lumiglow
