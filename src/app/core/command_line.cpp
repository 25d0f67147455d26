/*
 * Turns the program's arguments into ProgramOptions, or into one line saying why it cannot. A
 * single table of option rows drives both getopt_long's option list and the options part of
 * --help. Each row either names a bool member that a flag sets, or holds a function that checks a
 * value and stores it. ParseCommandLine prepends a program name, resets getopt's globals and walks
 * the options, mapping each value getopt returns back to its row. It stops at the first error,
 * then checks how --plot, --web, --offline and --input combine. Number values pass through
 * ParseInteger and are clamped to int by ToInt.
 */
#include "app/core/command_line.h"

#include <getopt.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <string_view>

#include "app/core/input_choice.h"
#include "outputs/ddp_frame.h"
#include "web/web_address.h"

namespace lumiglow {
namespace {

// Whole decimal numbers only; values beyond int are held at its ends and the
// caller's control clamps them to its range.
std::optional<long long> ParseInteger(const std::string& text) {
  long long value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // from_chars accepts a leading '-' but not a '+', so the '+' is stepped over here; "+" alone
  // then leaves begin == end and is refused below.
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // Trailing text such as "12a" leaves ptr short of end, and empty text has begin == end; both are
  // refused before the error code is looked at.
  if (ptr != end || begin == end) return std::nullopt;
  // An out-of-range number still consumes all its digits, so ptr reaches end;
  // "-99999999999999999999" becomes LLONG_MIN and "99999999999999999999" becomes LLONG_MAX.
  if (ec == std::errc::result_out_of_range)
    value = (*begin == '-') ? LLONG_MIN : LLONG_MAX;
  else if (ec != std::errc())
    return std::nullopt;
  return value;
}

int ToInt(long long value) {
  // Clamps into int, e.g. 5000000000 becomes 2147483647 and -5000000000 becomes INT_MIN; checking
  // the option's own range is left to whoever reads the field.
  return static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

// Splits the text at commas and needs exactly 18 numbers; an empty item, as in "1,,2", fails as
// not a number.
std::optional<std::string> ReadThresholds(const std::string& text, std::array<int, 18>& bars) {
  std::size_t count = 0, start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // On the last item comma is npos, so comma - start is huge and substr takes the rest of the
    // text.
    const std::string item = text.substr(start, comma - start);
    const auto number = ParseInteger(item);
    if (!number) return "--thresholds value '" + item + "' is not a number";
    // The count is checked before storing, so a 19th number is refused without writing past the
    // array; a 19th item that is not a number is reported as not a number instead.
    if (count == bars.size()) return std::string("--thresholds takes 18 numbers, got more");
    bars[count++] = ToInt(*number);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Fewer than 18 items, e.g. 17, gives "--thresholds takes 18 numbers, got 17".
  if (count != bars.size()) return "--thresholds takes 18 numbers, got " + std::to_string(count);
  return std::nullopt;
}

// A number option's value, or the text that says why it is none.
std::optional<std::string> TakeNumber(const std::string& name, const std::string& value,
                                      std::optional<int>& into) {
  // No range check here: any whole number is accepted and clamped to int.
  const auto number = ParseInteger(value);
  if (!number) return name + " value '" + value + "' is not a number";
  into = ToInt(*number);
  return std::nullopt;
}

std::optional<std::string> TakeText(const std::string& name, const std::string& value,
                                    std::string& into) {
  // Refuses an empty value such as "--trace=", which getopt passes as an empty optarg rather than
  // as a missing one.
  if (value.empty()) return name + " needs a value";
  into = value;
  return std::nullopt;
}

// Suffixes appended to the option's name, e.g. "--web needs a value".
constexpr const char* kNeedsValue = " needs a value";
constexpr const char* kNeedsNumber = " needs a number";

using Take = std::optional<std::string> (*)(const std::string& name, const std::string& value,
                                            ProgramOptions& o);

// Every option once, in the order --help lists them: its name, its value's
// name (none for a flag), what a missing value is told, its help text (lines
// after the first are indented under it) and what it does.
struct OptionRow {
  // The long name without "--"; it is also what OptionNames returns.
  const char* name;
  // 0 for a long-only option; only --help has one ('h').
  char short_name;
  const char* value;  // null: a flag
  const char* needs;  // the missing value's text
  const char* help;
  // Used only when flag is null; ParseCommandLine tries flag first.
  Take take;                             // a value's effect
  // A pointer to the bool member that a flag sets to true; null on rows that take a value.
  bool ProgramOptions::*flag = nullptr;  // a flag's
};

// A row's index fixes the getopt value of each long-only option (256 + index), so inserting a row
// shifts those values; they are derived from the table each time, so the table stays consistent
// with itself.
const OptionRow kOptionRows[] = {
    {"show", 0, nullptr, nullptr, "show the window at start even when there is a tray", nullptr,
     &ProgramOptions::show},
    {"headless", 0, nullptr, nullptr, "run without a window, showing the lamps on the terminal",
     nullptr, &ProgramOptions::headless},
    {"input", 0, "SOURCE", kNeedsValue,
     "what to listen to: 'default' (the sound server's default\n"
     "input), 'monitor' (whatever is playing), 'pulse:NAME' (a\n"
     "source from --list-inputs), a sound file (WAV, FLAC, OGG)\n"
     "or 'demo' (a built-in clip); without it: the source\n"
     "chosen last (INPUT in setting.dat), else whatever is\n"
     "playing, with the demo until a sound server answers",
     [](const std::string& name, const std::string& value, ProgramOptions& o) {
       // Set before the emptiness check, so "--input=" leaves input_given false as well as
       // returning an error.
       o.input_given = !value.empty();
       return TakeText(name, value, o.input);
     }},
    {"offline", 0, nullptr, nullptr,
     "render the file or demo as fast as possible, reading the\n"
     "data folder and writing nothing but the trace",
     nullptr, &ProgramOptions::offline},
    {"cycles", 0, "N", kNeedsNumber, "stop after N cycles (20 cycles are one second)",
     [](const std::string& name, const std::string& value,
        ProgramOptions& o) -> std::optional<std::string> {
       const auto number = ParseInteger(value);
       if (!number) return name + " value '" + value + "' is not a number";
       // Negative counts are refused; cycles keeps the full long long, unclamped.
       if (*number < 0) return name + " value '" + value + "' is negative";
       o.cycles = *number;
       return std::nullopt;
     }},
    {"trace", 0, "OUT.csv", kNeedsValue, "write one CSV row per cycle: levels, channels and bands",
     [](const std::string& name, const std::string& value, ProgramOptions& o) {
       return TakeText(name, value, o.trace_path);
     }},
    {"mode", 0, "0..5", kNeedsNumber,
     "light mode, as a preset would set it: 0 effects only,\n"
     "1 manual, 2 self-adjusting, 3 random, 4 and 5 level meters",
     [](const std::string& name, const std::string& value, ProgramOptions& o) {
       return TakeNumber(name, value, o.mode);
     }},
    {"level", 0, "0..60", kNeedsNumber, "the master level, as a preset would set it",
     [](const std::string& name, const std::string& value, ProgramOptions& o) {
       return TakeNumber(name, value, o.level);
     }},
    {"agc", 0, "1..60", kNeedsNumber, "the self-adjustment period, as a preset would set it",
     [](const std::string& name, const std::string& value, ProgramOptions& o) {
       return TakeNumber(name, value, o.agc);
     }},
    {"thresholds", 0, "t1,...,t18", " needs 18 numbers separated by commas",
     "the 18 manual thresholds (0..39), as setting.dat would",
     [](const std::string&, const std::string& value,
        ProgramOptions& o) -> std::optional<std::string> {
       // Filled into a local array, so o.thresholds stays unset when the list is refused.
       std::array<int, 18> bars{};
       if (auto error = ReadThresholds(value, bars)) return error;
       o.thresholds = bars;
       return std::nullopt;
     }},
    {"invert", 0, nullptr, nullptr, "invert every channel", nullptr, &ProgramOptions::invert},
    {"keyboard", 0, nullptr, nullptr, "flash the Num, Caps and Scroll Lock lamps with the music",
     nullptr, &ProgramOptions::keyboard},
    {"effect", 0, "N", kNeedsNumber, "play entry N of the effect list, as a preset would",
     [](const std::string& name, const std::string& value, ProgramOptions& o) {
       return TakeNumber(name, value, o.effect);
     }},
    {"data-dir", 0, "DIR", kNeedsValue,
     "keep settings, presets, languages and effects in DIR\n"
     "(created and filled when missing; '.' is the current one)",
     [](const std::string& name, const std::string& value, ProgramOptions& o) {
       return TakeText(name, value, o.data_dir);
     }},
    {"user-data-dir", 0, nullptr, nullptr, "use the user's data folder (the default)", nullptr,
     &ProgramOptions::user_data_dir},
    {"plot", 0, "OUT.png", kNeedsValue,
     "with --offline: draw the render as a picture (channels,\n"
     "band heat map, silence, seconds)",
     [](const std::string& name, const std::string& value, ProgramOptions& o) {
       return TakeText(name, value, o.plot_path);
     }},
    {"web", 0, "[ADDRESS:]PORT", kNeedsValue,
     "serve the web remote there (127.0.0.1 by default; any\n"
     "other address asks for the token it prints); also\n"
     "WEB = [ADDRESS:]PORT in setting.dat",
     [](const std::string& name, const std::string& value,
        ProgramOptions& o) -> std::optional<std::string> {
       // A value that names no port is refused now, not after the run has started.
       std::string error;
       if (!value.empty() && !ParseWebAddress(value, error)) return name + ": " + error;
       return TakeText(name, value, o.web);
     }},
    {"ddp", 0, "HOST[:PORT]", kNeedsValue,
     "send the lamps to a DDP pixel strip there (WLED, xLights\n"
     "controllers; port 4048 by default) for this run, instead\n"
     "of DDP = HOST[:PORT] in setting.dat; DDP_PIXELS = N (180)\n"
     "gives its length, DDP2 .. DDP8 more strips",
     [](const std::string& name, const std::string& value,
        ProgramOptions& o) -> std::optional<std::string> {
       // An empty value skips the address check and is then refused by TakeText as needing a
       // value.
       if (!value.empty() && !ParseDdpAddress(value))
         return name + " value '" + value + "' is no HOST[:PORT]";
       return TakeText(name, value, o.ddp);
     }},
    {"verbose", 0, nullptr, nullptr,
     "also say what holds for every start (hotkeys that cannot\n"
     "work without a desktop)",
     nullptr, &ProgramOptions::verbose},
    {"calibrate", 0, nullptr, nullptr,
     "play clicks into the output, hear them on its monitor and\n"
     "with the microphone, print the speaker's delay and the\n"
     "output delay that puts the lamps in step with it, keep\n"
     "that as OUT_DELAY_MS and end",
     nullptr, &ProgramOptions::calibrate},
    {"output", 0, "SINK", kNeedsValue, "the output --calibrate plays into (default: the default)",
     [](const std::string& name, const std::string& value, ProgramOptions& o) {
       return TakeText(name, value, o.output);
     }},
    {"microphone", 0, "SOURCE", kNeedsValue,
     "the input --calibrate listens with (default: the default)",
     [](const std::string& name, const std::string& value, ProgramOptions& o) {
       return TakeText(name, value, o.microphone);
     }},
    {"no-save", 0, nullptr, nullptr, "--calibrate only prints what it measured", nullptr,
     &ProgramOptions::no_save},
    {"list-inputs", 0, nullptr, nullptr, "print the sound server's sources and end", nullptr,
     &ProgramOptions::list_inputs},
    {"list-outputs", 0, nullptr, nullptr,
     "print the DMX universe, DDP strips and output delay that\n"
     "setting.dat in the data folder (and --ddp) turn on, and end",
     nullptr, &ProgramOptions::list_outputs},
    {"help", 'h', nullptr, nullptr, "print this text and end", nullptr, &ProgramOptions::help},
    {"version", 0, nullptr, nullptr, "print the version and end", nullptr,
     &ProgramOptions::version},
};

// The number of rows, used to bound the searches by row index.
constexpr int kRowCount = static_cast<int>(std::size(kOptionRows));
// getopt's value of row i: its short letter, or 256 + i.
int OptionValue(int row) {
  // Values from 256 up cannot clash with a short letter or with the '?' and ':' getopt uses; e.g.
  // row 0 (show) gets 256, while help gets 'h'.
  return kOptionRows[row].short_name ? kOptionRows[row].short_name : 256 + row;
}
int RowOf(int value) {
  // A linear search over the table; -1 means the value belongs to no row.
  for (int row = 0; row < kRowCount; ++row)
    if (OptionValue(row) == value) return row;
  return -1;
}

std::vector<option> GetoptTable() {
  // Each row becomes one option; its flag pointer is null, so getopt_long returns the row's value
  // instead of storing it.
  std::vector<option> table;
  for (int row = 0; row < kRowCount; ++row)
    table.push_back({kOptionRows[row].name,
                     kOptionRows[row].value ? required_argument : no_argument, nullptr,
                     OptionValue(row)});
  // getopt_long needs an all-zero entry to know where the table ends.
  table.push_back({nullptr, 0, nullptr, 0});
  return table;
}

std::string OptionName(int value) {
  const int row = RowOf(value);
  // A known value is named by its long name, even for -h; anything else is shown as a single dash
  // and the character.
  if (row >= 0) return std::string("--") + kOptionRows[row].name;
  return "-" + std::string(1, static_cast<char>(value));
}

// The options part of --help: the option and its value in a column of 19,
// its help beside it (under it when the option is longer), lines after the
// first indented to the same place.
std::string OptionsHelp() {
  // Example: "--input SOURCE" is 14 characters, and 14 + 2 <= 19, so it gets 5 spaces of padding
  // and its help starts at column 21; "--thresholds t1,...,t18" is 23, so its help starts on the
  // next line.
  constexpr std::size_t kColumn = 19;
  // The two leading spaces plus the column, so continued help lines line up under the first.
  const std::string indent(2 + kColumn, ' ');
  std::string text;
  for (const OptionRow& row : kOptionRows) {
    std::string label = row.short_name ? std::string("-") + row.short_name + ", " : "";
    label += std::string("--") + row.name;
    if (row.value) label += std::string(" ") + row.value;
    text += "  " + label;
    // The + 2 keeps at least two spaces between a label and its help; a label of 18 characters
    // already goes onto a line of its own.
    if (label.size() + 2 <= kColumn) {
      text += std::string(kColumn - label.size(), ' ');
    } else {
      text += "\n" + indent;
    }
    // Each line break in the help text is followed by the indent, so multi-line help needs no
    // spaces of its own.
    for (const char* c = row.help; *c; ++c) {
      text += *c;
      if (*c == '\n') text += indent;
    }
    text += '\n';
  }
  return text;
}
// What getopt_long turned away: the argument as written, up to any '='.
std::string RefusedOption(const char* argument, int optopt_value) {
  // A short option is named by its letter when the word is not a long option, e.g. "-x" gives
  // "-x".
  if (optopt_value != 0 && optopt_value < 256 && argument && argument[1] != '-')
    return "-" + std::string(1, static_cast<char>(optopt_value));
  std::string text = argument ? argument : "";
  // A long option loses any "=value", e.g. "--show=1" gives "--show"; a null argument gives empty
  // text.
  return text.substr(0, text.find('='));
}

}  // namespace

std::string VersionText() {
  // The version comes from the LUMIGLOW_VERSION macro, which must be defined when this file is
  // compiled.
  return std::string("lumiglow ") + LUMIGLOW_VERSION + "\n";
}

std::string UsageError(const std::string& error) {
  return error + "; try 'lumiglow --help'";
}

// In table order, the same order --help lists them in.
std::vector<std::string> OptionNames() {
  std::vector<std::string> names;
  for (const OptionRow& row : kOptionRows) names.push_back(row.name);
  return names;
}

// The options part is built from the table, so --help and the parser cannot disagree on names or
// value names.
std::string UsageText() {
  return "usage: lumiglow [--show] [--data-dir DIR] [--input SOURCE]\n"
         "       lumiglow --headless [--input SOURCE] [--offline] [--cycles N]\n"
         "                [--trace OUT.csv] [--mode 0..5] [--level 0..60] [--agc 1..60]\n"
         "                [--thresholds t1,...,t18] [--invert] [--keyboard]\n"
         "                [--effect N] [--data-dir DIR] [--plot OUT.png]\n"
         "       lumiglow --calibrate [--output SINK] [--microphone SOURCE] [--no-save]\n"
         "       lumiglow --list-inputs | --list-outputs | --help | --version\n"
         "       any run: [--web [ADDRESS:]PORT] [--ddp HOST[:PORT]]\n"
         "\n"
         "A light organ: it listens to the sound and lights 18 channels on a USB or\n"
         "serial light controller, the parallel port, DMX, DDP pixel strips and the\n"
         "keyboard's lamps.\n"
         "Without --headless it starts in the notification area; without an X display\n"
         "it runs headless. Only one copy with a window runs at a time.\n"
         "\n"
         "Options (values as --opt VALUE or --opt=VALUE):\n" +
         OptionsHelp() +
         "\n"
         "Hotkeys (whenever an X display is reachable):\n"
         "  Shift+Alt+F6       next preset\n"
         "  Shift+Alt+F7       next light mode\n"
         "  Shift+Alt+F8       next effect\n"
         "\n"
         "Data folder: $XDG_DATA_HOME/lumiglow (by default ~/.local/share/lumiglow),\n"
         "or --data-dir DIR. A new folder gets the shipped effects, languages and help\n"
         "and a first preset in which the lamps follow the music.\n"
         "Files there: setting.dat (settings; Language = English or empty for Russian),\n"
         "LedColor.dat (colours), NAME.patt (presets), NAME.lng (languages),\n"
         "effect.sdu (effects), *_spravka.rtf and others (help texts).\n"
         "Relays in setting.dat: GPIO_CHIP (gpiochip0, a path or a label), GPIO_LINES\n"
         "(18 line offsets, -1 for none) and GPIO_ACTIVE_LOW = 1 drive relays on GPIO\n"
         "lines; RELAY_MIN_MS = N keeps a switched channel in its new state at least\n"
         "N milliseconds on every output (0, the default: off).\n"
         "On a first start the language follows the locale (LC_ALL, LC_MESSAGES, LANG):\n"
         "Russian locales keep the built-in Russian texts, others use English.lng.\n"
         "\n"
         "Exit codes: 0 after a normal end (also a second start, Ctrl+C or SIGTERM);\n"
         "1 when the sound server cannot be asked (--list-inputs), the clicks of\n"
         "--calibrate were not heard in step, or another live run\n"
         "uses the data folder; 2 for a bad command line, an input that cannot be read,\n"
         "an unwritable trace, picture or data folder.\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult result;
  ProgramOptions& o = result.options;
  // getopt_long expects argv[0] to be a program name, so the real arguments start at index 1;
  // copies own the character buffers that argv and optarg point into and must outlive the loop.
  std::vector<std::string> copies = {"lumiglow"};
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  // getopt expects argv to end with a null pointer.
  argv.push_back(nullptr);
  const int argc = static_cast<int>(copies.size());

  // getopt_long keeps its place in globals: 0 starts it afresh.
  optind = 0;
  // getopt_long then prints nothing of its own; every error goes into result.error instead.
  opterr = 0;
  // '+': stop at the first word that is not an option; ':': report a missing value.
  const std::vector<option> table = GetoptTable();
  // No long index is asked for: each option's row is found from its returned value.
  for (int which; (which = getopt_long(argc, argv.data(), "+:h", table.data(), nullptr)) != -1;) {
    if (which == '?') {
      // The word getopt has just consumed, which is the one it refused.
      const char* refused = argv[optind - 1];
      const std::string name = RefusedOption(refused, optopt);
      // Only long-only rows have values of 256 and up, and getopt_long puts such a value in optopt
      // when a flag is given a value, e.g. "--show=1" gives "--show takes no value".
      if (optopt >= 256) {
        result.error = name + " takes no value";
      } else {
        result.error = "unknown option '" + name + "'";
      }
      return result;
    }
    if (which == ':') {
      // A value missing at the end is reported with the row's own text, e.g. "--thresholds" alone
      // gives "--thresholds needs 18 numbers separated by commas".
      const int row = RowOf(optopt);
      result.error = OptionName(optopt) +
                     (row >= 0 && kOptionRows[row].needs ? kOptionRows[row].needs : kNeedsValue);
      return result;
    }
    const int row = RowOf(which);
    // Values that belong to no row are passed over.
    if (row < 0) continue;
    if (kOptionRows[row].flag) {
      // A repeated flag just sets the same member to true again.
      o.*kOptionRows[row].flag = true;
    } else if (auto error = kOptionRows[row].take(OptionName(which), optarg ? optarg : "", o)) {
      result.error = *error;
      return result;
    }
  }
  // Because '+' stops at the first word that is not an option, anything left over is refused, e.g.
  // "lumiglow song.wav" gives "unexpected argument 'song.wav'"; index optind in copies is the same
  // word as in argv.
  if (optind < argc) {
    result.error = "unexpected argument '" + copies[static_cast<std::size_t>(optind)] + "'";
    return result;
  }
  // Combination checks run only after every option is read, so they do not depend on the order the
  // options were given in.
  if (!o.plot_path.empty() && !o.offline) {
    result.error = "--plot draws an --offline render";
    return result;
  }
  if (!o.web.empty() && o.offline) {
    result.error = "--web shows a live run, not an --offline render";
    return result;
  }
  // An offline render cannot listen live: without an input it renders the demo.
  if (o.offline && o.input.empty()) o.input = "demo";
  // The input is checked now, so a bad SOURCE is reported as a usage error before anything starts.
  if (!o.input.empty()) {
    std::string input_error;
    const auto input = ParseInputChoice(o.input, input_error);
    if (!input) {
      result.error = input_error;
      return result;
    }
    // For example "--offline --input monitor" is refused, because a live source cannot be rendered
    // ahead of time.
    if (o.offline && input->IsLive()) {
      result.error = "--offline needs a sound file or demo as --input";
      return result;
    }
  }
  return result;
}

}  // namespace lumiglow
