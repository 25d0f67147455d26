/*
 * Turns the program's arguments into HeadlessOptions, ending at the first bad one with
 * ParseResult's error set; UsageText gives the matching summary. Flags set a field, value options
 * take the next argument, and numbers pass through ParseInteger and then ToInt. Rules across
 * options run after the loop, so their order on the line does not matter, and the input text is
 * checked last with ParseInputChoice.
 */
#include "app/headless/command_line.h"

#include <charconv>
#include <climits>

#include "app/headless/input_choice.h"

namespace lumiglow {
namespace {

// Whole decimal numbers only; values beyond int are held at its ends and the
// caller's control clamps them to its range.
std::optional<long long> ParseInteger(const std::string& text) {
  long long value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // from_chars takes no leading '+', so it is skipped here: "+5" reads as 5.
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole text must be the number: "12x" stops at 'x' and fails, as do empty text and a lone
  // "+".
  if (ptr != end || begin == end) return std::nullopt;
  // On overflow from_chars leaves value as it was, so the sign picks the end: a twenty-digit
  // negative number gives LLONG_MIN.
  if (ec == std::errc::result_out_of_range) value = (*begin == '-') ? LLONG_MIN : LLONG_MAX;
  else if (ec != std::errc()) return std::nullopt;
  return value;
}

int ToInt(long long value) {
  // Held to int's ends: 5000000000 gives INT_MAX, which the control then clamps to its own range.
  return static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

}  // namespace

std::string UsageText() {
  return "usage: lumiglow [--show] [--data-dir DIR | --user-data-dir] [--input SOURCE]\n"
         "       lumiglow --headless [--input SOURCE] [--offline] [--cycles N]\n"
         "                [--trace OUT.csv] [--mode 0..5] [--level 0..60] [--agc 1..60]\n"
         "                [--thresholds t1,...,t18] [--invert] [--keyboard]\n"
         "                [--effect N] [--data-dir DIR] [--plot OUT.png]\n"
         "       any of them: [--web [ADDRESS:]PORT] (the web remote; 127.0.0.1 by default)\n"
         "       lumiglow --list-inputs\n"
         "SOURCE: default, monitor, pulse:NAME, a sound file, or demo\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult result;
  HeadlessOptions& o = result.options;
  bool input_given = false;
  // Each return fail(...) hands back a copy of result with the error set, ending the parse at the
  // first error.
  auto fail = [&result](std::string message) {
    result.error = std::move(message);
    return result;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as this option's value and moves i past it, so that value is never
    // read as an option; false when the option is last.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--offline") {
      o.offline = true;
    } else if (arg == "--invert") {
      o.invert = true;
    } else if (arg == "--keyboard") {
      o.keyboard = true;
    } else if (arg == "--show") {
      o.show = true;
    } else if (arg == "--user-data-dir") {
      o.user_data_dir = true;
    } else if (arg == "--list-inputs") {
      o.list_inputs = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--plot" || arg == "--web") {
      // An empty value counts as missing.
      if (!value(text) || text.empty()) return fail(arg + " needs a value");
      (arg == "--plot" ? o.plot_path : o.web) = text;
    } else if (arg == "--input" || arg == "--trace" || arg == "--data-dir") {
      if (!value(text) || text.empty()) return fail(arg + " needs a value");
      (arg == "--input" ? o.input : arg == "--trace" ? o.trace_path : o.data_dir) = text;
      // o.input already holds "default", so this flag is what tells an offline run whether to
      // switch to the demo below.
      if (arg == "--input") input_given = true;
    } else if (arg == "--cycles" || arg == "--mode" || arg == "--level" || arg == "--agc") {
      if (!value(text)) return fail(arg + " needs a number");
      const auto number = ParseInteger(text);
      if (!number) return fail(arg + " value '" + text + "' is not a number");
      if (arg == "--cycles") {
        // --cycles keeps the full long long; 0 is accepted.
        if (*number < 0) return fail("--cycles value '" + text + "' is negative");
        o.cycles = *number;
      } else {
        (arg == "--mode" ? o.mode : arg == "--level" ? o.level : o.agc) = ToInt(*number);
      }
    } else if (arg == "--effect") {
      if (!value(text)) return fail("--effect needs a number");
      const auto number = ParseInteger(text);
      if (!number) return fail("--effect value '" + text + "' is not a number");
      o.effect = ToInt(*number);
    } else if (arg == "--thresholds") {
      if (!value(text)) return fail("--thresholds needs 18 numbers separated by commas");
      std::array<int, 18> bars{};
      std::size_t count = 0, start = 0;
      // Each item between commas, empty ones too, must parse: "1,,3" and a trailing comma fail on
      // the empty item. The count is checked before storing, so a nineteenth number fails at once.
      for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma - start);
        const auto number = ParseInteger(item);
        if (!number) return fail("--thresholds value '" + item + "' is not a number");
        if (count == bars.size()) return fail("--thresholds takes 18 numbers, got more");
        bars[count++] = ToInt(*number);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      // Too few numbers: "1,2,3" gives "got 3".
      if (count != bars.size())
        return fail("--thresholds takes 18 numbers, got " + std::to_string(count));
      o.thresholds = bars;
    } else {
      return fail("unknown option '" + arg + "'");
    }
  }
  if (!o.plot_path.empty() && !o.offline) return fail("--plot draws an --offline render");
  if (!o.web.empty() && o.offline) return fail("--web shows a live run, not an --offline render");
  // An offline render cannot listen live: without an input it renders the demo.
  if (o.offline && !input_given) o.input = "demo";
  std::string input_error;
  // Only "pulse:" with no name fails here; any other text that is not a keyword is taken as a
  // file.
  const auto input = ParseInputChoice(o.input, input_error);
  if (!input) return fail(input_error);
  if (o.offline && input->IsLive()) return fail("--offline needs a sound file or demo as --input");
  return result;
}

}  // namespace lumiglow
