#include "app/core/command_line.h"

#include <getopt.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <string_view>

#include "app/core/input_choice.h"

namespace lumiglow {
namespace {

// Whole decimal numbers only; values beyond int are held at its ends and the
// caller's control clamps them to its range.
std::optional<long long> ParseInteger(const std::string& text) {
  long long value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ptr != end || begin == end) return std::nullopt;
  if (ec == std::errc::result_out_of_range) value = (*begin == '-') ? LLONG_MIN : LLONG_MAX;
  else if (ec != std::errc()) return std::nullopt;
  return value;
}

int ToInt(long long value) {
  return static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

enum Option : int {
  kHelp = 'h',
  kVersion = 256,
  kHeadless,
  kListInputs,
  kInput,
  kOffline,
  kCycles,
  kTrace,
  kMode,
  kLevel,
  kAgc,
  kThresholds,
  kInvert,
  kKeyboard,
  kEffect,
  kShow,
  kDataDir,
  kUserDataDir,
  kPlot,
  kWeb,
};

constexpr option kOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"headless", no_argument, nullptr, kHeadless},
    {"list-inputs", no_argument, nullptr, kListInputs},
    {"input", required_argument, nullptr, kInput},
    {"offline", no_argument, nullptr, kOffline},
    {"cycles", required_argument, nullptr, kCycles},
    {"trace", required_argument, nullptr, kTrace},
    {"mode", required_argument, nullptr, kMode},
    {"level", required_argument, nullptr, kLevel},
    {"agc", required_argument, nullptr, kAgc},
    {"thresholds", required_argument, nullptr, kThresholds},
    {"invert", no_argument, nullptr, kInvert},
    {"keyboard", no_argument, nullptr, kKeyboard},
    {"effect", required_argument, nullptr, kEffect},
    {"show", no_argument, nullptr, kShow},
    {"data-dir", required_argument, nullptr, kDataDir},
    {"user-data-dir", no_argument, nullptr, kUserDataDir},
    {"plot", required_argument, nullptr, kPlot},
    {"web", required_argument, nullptr, kWeb},
    {nullptr, 0, nullptr, 0},
};

std::string OptionName(int value) {
  for (const option& o : kOptions)
    if (o.name && o.val == value) return std::string("--") + o.name;
  return "-" + std::string(1, static_cast<char>(value));
}

// What getopt_long turned away: the argument as written, up to any '='.
std::string RefusedOption(const char* argument, int optopt_value) {
  if (optopt_value != 0 && optopt_value < 256 && argument && argument[1] != '-')
    return "-" + std::string(1, static_cast<char>(optopt_value));
  std::string text = argument ? argument : "";
  return text.substr(0, text.find('='));
}

std::optional<std::string> ReadThresholds(const std::string& text, std::array<int, 18>& bars) {
  std::size_t count = 0, start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma - start);
    const auto number = ParseInteger(item);
    if (!number) return "--thresholds value '" + item + "' is not a number";
    if (count == bars.size()) return std::string("--thresholds takes 18 numbers, got more");
    bars[count++] = ToInt(*number);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (count != bars.size())
    return "--thresholds takes 18 numbers, got " + std::to_string(count);
  return std::nullopt;
}

// One option's value into `o`; the error text when it is not usable.
std::optional<std::string> TakeValue(int which, const std::string& value, ProgramOptions& o) {
  const std::string name = OptionName(which);
  switch (which) {
    case kInput:
    case kTrace:
    case kDataDir:
      if (value.empty()) return name + " needs a value";
      (which == kInput ? o.input : which == kTrace ? o.trace_path : o.data_dir) = value;
      if (which == kInput) o.input_given = true;
      return std::nullopt;
    case kPlot:
    case kWeb:
      if (value.empty()) return name + " needs a value";
      (which == kPlot ? o.plot_path : o.web) = value;
      return std::nullopt;
    case kThresholds: {
      std::array<int, 18> bars{};
      if (auto error = ReadThresholds(value, bars)) return error;
      o.thresholds = bars;
      return std::nullopt;
    }
    default:
      break;
  }
  const auto number = ParseInteger(value);
  if (!number) return name + " value '" + value + "' is not a number";
  switch (which) {
    case kCycles:
      if (*number < 0) return "--cycles value '" + value + "' is negative";
      o.cycles = *number;
      break;
    case kMode:
      o.mode = ToInt(*number);
      break;
    case kLevel:
      o.level = ToInt(*number);
      break;
    case kAgc:
      o.agc = ToInt(*number);
      break;
    case kEffect:
      o.effect = ToInt(*number);
      break;
    default:
      break;
  }
  return std::nullopt;
}

void TakeFlag(int which, ProgramOptions& o) {
  switch (which) {
    case kHelp: o.help = true; break;
    case kVersion: o.version = true; break;
    case kHeadless: o.headless = true; break;
    case kListInputs: o.list_inputs = true; break;
    case kOffline: o.offline = true; break;
    case kInvert: o.invert = true; break;
    case kKeyboard: o.keyboard = true; break;
    case kShow: o.show = true; break;
    case kUserDataDir: o.user_data_dir = true; break;
    default: break;
  }
}

std::string NeedsWhat(int which) {
  switch (which) {
    case kInput:
    case kTrace:
    case kDataDir:
    case kPlot:
    case kWeb:
      return " needs a value";
    case kThresholds:
      return " needs 18 numbers separated by commas";
    default:
      return " needs a number";
  }
}

}  // namespace

std::string VersionText() { return std::string("lumiglow ") + LUMIGLOW_VERSION + "\n"; }

std::string UsageError(const std::string& error) {
  return error + "; try 'lumiglow --help'";
}

std::string UsageText() {
  return "usage: lumiglow [--show] [--data-dir DIR] [--input SOURCE]\n"
         "       lumiglow --headless [--input SOURCE] [--offline] [--cycles N]\n"
         "                [--trace OUT.csv] [--mode 0..5] [--level 0..60] [--agc 1..60]\n"
         "                [--thresholds t1,...,t18] [--invert] [--keyboard]\n"
         "                [--effect N] [--data-dir DIR] [--plot OUT.png]\n"
         "       lumiglow --list-inputs | --help | --version\n"
         "       any run: [--web [ADDRESS:]PORT]\n"
         "\n"
         "A light organ: it listens to the sound and lights 18 channels on a USB or\n"
         "serial light controller, the parallel port, DMX and the keyboard's lamps.\n"
         "Without --headless it starts in the notification area; without an X display\n"
         "it runs headless. Only one copy with a window runs at a time.\n"
         "\n"
         "Options (values as --opt VALUE or --opt=VALUE):\n"
         "  --show             show the window at start even when there is a tray\n"
         "  --headless         run without a window, showing the lamps on the terminal\n"
         "  --input SOURCE     what to listen to: 'default' (the sound server's default\n"
         "                     input), 'monitor' (whatever is playing), 'pulse:NAME' (a\n"
         "                     source from --list-inputs), a sound file (WAV, FLAC, OGG)\n"
         "                     or 'demo' (a built-in clip); without it: the default\n"
         "                     input, or the demo when no sound server answers\n"
         "  --offline          render the file or demo as fast as possible, reading the\n"
         "                     data folder and writing nothing but the trace\n"
         "  --cycles N         stop after N cycles (20 cycles are one second)\n"
         "  --trace OUT.csv    write one CSV row per cycle: levels, channels and bands\n"
         "  --mode 0..5        light mode, as a preset would set it: 0 effects only,\n"
         "                     1 manual, 2 self-adjusting, 3 random, 4 and 5 level meters\n"
         "  --level 0..60      the master level, as a preset would set it\n"
         "  --agc 1..60        the self-adjustment period, as a preset would set it\n"
         "  --thresholds t1,...,t18\n"
         "                     the 18 manual thresholds (0..39), as setting.dat would\n"
         "  --invert           invert every channel\n"
         "  --keyboard         flash the Num, Caps and Scroll Lock lamps with the music\n"
         "  --effect N         play entry N of the effect list, as a preset would\n"
         "  --data-dir DIR     keep settings, presets, languages and effects in DIR\n"
         "                     (created and filled when missing; '.' is the current one)\n"
         "  --user-data-dir    use the user's data folder (the default)\n"
         "  --plot OUT.png     with --offline: draw the render as a picture (channels,\n"
         "                     band heat map, silence, seconds)\n"
         "  --web [ADDRESS:]PORT\n"
         "                     serve the web remote there (127.0.0.1 by default; any\n"
         "                     other address asks for the token it prints); also\n"
         "                     WEB = [ADDRESS:]PORT in setting.dat\n"
         "  --list-inputs      print the sound server's sources and end\n"
         "  -h, --help         print this text and end\n"
         "  --version          print the version and end\n"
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
         "On a first start the language follows the locale (LC_ALL, LC_MESSAGES, LANG):\n"
         "Russian locales keep the built-in Russian texts, others use English.lng.\n"
         "\n"
         "Exit codes: 0 after a normal end (also a second start, Ctrl+C or SIGTERM);\n"
         "1 when the sound server cannot be asked (--list-inputs); 2 for a bad command\n"
         "line, an input that cannot be read, an unwritable trace or data folder.\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult result;
  ProgramOptions& o = result.options;
  std::vector<std::string> copies = {"lumiglow"};
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(copies.size());

  // getopt_long keeps its place in globals: 0 starts it afresh.
  optind = 0;
  opterr = 0;
  // '+': stop at the first word that is not an option; ':': report a missing value.
  for (int which; (which = getopt_long(argc, argv.data(), "+:h", kOptions, nullptr)) != -1;) {
    if (which == '?') {
      const char* refused = argv[optind - 1];
      const std::string name = RefusedOption(refused, optopt);
      if (optopt >= 256) {
        result.error = name + " takes no value";
      } else {
        result.error = "unknown option '" + name + "'";
      }
      return result;
    }
    if (which == ':') {
      result.error = OptionName(optopt) + NeedsWhat(optopt);
      return result;
    }
    if (optarg) {
      if (auto error = TakeValue(which, optarg, o)) {
        result.error = *error;
        return result;
      }
    } else {
      TakeFlag(which, o);
    }
  }
  if (optind < argc) {
    result.error = "unexpected argument '" + copies[static_cast<std::size_t>(optind)] + "'";
    return result;
  }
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
  if (!o.input.empty()) {
    std::string input_error;
    const auto input = ParseInputChoice(o.input, input_error);
    if (!input) {
      result.error = input_error;
      return result;
    }
    if (o.offline && input->IsLive()) {
      result.error = "--offline needs a sound file or demo as --input";
      return result;
    }
  }
  return result;
}

}  // namespace lumiglow
