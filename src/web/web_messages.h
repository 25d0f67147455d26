// What travels over the web remote's socket. To the page: a frame 20 times a
// second ({"t":"f",...}: lamps, bands, input level, silence, control states)
// and the setup whenever it changes ({"t":"s",...}: texts, box entries, bar
// ranges, lamp colours, source, outputs). From the page: one command per
// message, "set NUMBER VALUE", for the controls of kWebControls only, or
// "text NUMBER TEXT" for those of kWebTextControls.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/web_frame.h"
#include "web/web_texts.h"

namespace lumiglow {

class Engine;

struct WebSetup {
  WebTexts texts;
  std::vector<std::string> modes, effects, presets, ports, sources, languages;  // UTF-8
  std::string language_tip;             // the language box's name, in its own language
  std::array<std::string, 2> dmx_tips;  // what the DMX universe and first-slot boxes mean
  std::string delay_tip;                // what the output-delay box means
  // The texts of kWebTextControls, and the tooltips of the strip's and the
  // relays' five boxes (a refused text's reason on a second line).
  std::array<std::string, kWebTextControls.size()> line_texts;
  std::array<std::string, 5> output_tips;
  std::array<std::array<int, 2>, kWebControls.size()> ranges{};  // lowest, highest state
  std::array<std::string, 18> bands;                             // the threshold bars' frequencies
  std::array<int, 19> colours{};                                 // 0xRRGGBB; 0 is the unlit lamp
  std::string source;                                            // the sound source as given
  std::string usb;                                               // the USB controller's status text
  bool usb_on = false;                                           // the controller is connected
};

// Gathers the setup on the thread that owns the controls' texts. `source`
// (UTF-8) names what a run without a window hears; empty: the window's
// sound-source box says it and offers its entries.
WebSetup GatherWebSetup(Engine& engine, const WebTexts& texts, const std::string& source);

std::string FrameJson(const WebFrame& frame);
std::string SetupJson(const WebSetup& setup);

struct WebCommand {
  int number = 0;
  int value = 0;
  std::optional<std::string> text;  // a text box's new text
};

// The longest command: "text", a number and a box's longest text.
inline constexpr std::size_t kMaxWebCommandLength = 128;

// Nothing for anything but "set N V" with N one of kWebControls and V a
// number of at most 7 characters, or "text N TEXT" with N one of
// kWebTextControls and TEXT printable ASCII of at most kOutputTextLongest bytes.
std::optional<WebCommand> ParseWebCommand(std::string_view text);

class Controls;
// True when the window's own control could take that value: a bar or number
// within its range, a toggle 0 or 1, a push button pressed (1), a box one of
// its entries now (0 .. count - 1), a text box a text it keeps whole. Anything else is dropped
// unseen, so no "nothing selected" from afar is ever carried out or saved.
bool WebCommandFits(const Controls& controls, const WebCommand& command);

}  // namespace lumiglow
