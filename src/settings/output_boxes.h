// The boxes of the first DDP strip and of the GPIO relays: what they show of
// the settings, whether a text typed into them (in the window or on the web
// page) can be taken, and the single key each one saves when it changes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "outputs/ddp_frame.h"
#include "outputs/gpio_output.h"

namespace lumiglow {

// Why a box's text cannot be taken (English, for the tooltip and standard
// error); nullopt when it can. Empty texts are taken: no strip, no chip, no lines.
// An address: HOST[:PORT] in printable ASCII without spaces.
std::optional<std::string> DdpAddressFault(const std::string& text);
// A chip: a name, path or label in printable ASCII.
std::optional<std::string> GpioChipFault(const std::string& text);
// Lines: at most 18 whole numbers from -1 to 65535, separated by commas or
// spaces, no offset twice.
std::optional<std::string> GpioLinesFault(const std::string& text);

// GPIO_LINES as its box shows it: the offsets up to the last channel with a
// line, by commas; empty when no channel has one.
std::string GpioLinesBoxText(const GpioSettings& gpio);

// The strips in order: the first (when `first` reads as an address, with
// `pixels`), then `more`, the strips DDP2..DDP8 of the file.
std::vector<DdpTarget> DdpStrips(const std::string& first, int pixels,
                                 const std::vector<DdpTarget>& more);

// The boxes filled from what the file (or --ddp) gave.
void ShowOutputBoxes(Controls& controls, const std::string& ddp, int ddp_pixels,
                     const GpioSettings& gpio);

// The box's text without blanks around it (the box shows it so); a page may
// send them, the window trims them itself.
std::string TrimmedBoxText(Controls& controls, int number);

// The key of one box into setting.dat, after the user changed that box:
// DDP, DDP_PIXELS, GPIO_CHIP, GPIO_LINES or GPIO_ACTIVE_LOW.
void SaveOutputBox(const Controls& controls, int number);

// A text a box cannot take: the box shows `in_force` again, and its tooltip
// gets `why` as a second line until a text is taken.
void RefuseOutputBox(Controls& controls, int number, const std::string& in_force,
                     const std::string& why);
// A text taken: the tooltip loses the refusal's line.
void AcceptOutputBox(Controls& controls, int number);

}  // namespace lumiglow
