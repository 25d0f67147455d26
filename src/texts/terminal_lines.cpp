#include "texts/terminal_lines.h"

#include <atomic>
#include <cstdio>
#include <optional>
#include <vector>

#include "texts/terminal_russian.h"

namespace lumiglow {
namespace {

std::atomic<TerminalLanguage> g_language{TerminalLanguage::kEnglish};

// The pieces of text between a pattern's "{}" holes.
std::vector<std::string_view> Pieces(std::string_view pattern) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t hole = pattern.find("{}");
    pieces.push_back(pattern.substr(0, hole));
    if (hole == std::string_view::npos) return pieces;
    pattern.remove_prefix(hole + 2);
  }
}

// Fills `holes` when `line` is `pieces` with a non-empty text in each hole.
// A hole may itself hold the next piece's text (a path with "': " in it), so
// every place of the next piece is tried.
bool Match(std::string_view line, const std::vector<std::string_view>& pieces, std::size_t next,
           std::vector<std::string_view>& holes) {
  if (next == pieces.size()) return line.empty();
  const std::string_view piece = pieces[next];
  if (next + 1 == pieces.size()) {
    // The last piece ends the line.
    if (line.size() <= piece.size() || !line.ends_with(piece)) return false;
    holes.push_back(line.substr(0, line.size() - piece.size()));
    return true;
  }
  for (std::size_t at = line.find(piece, 1); at != std::string_view::npos;
       at = line.find(piece, at + 1)) {
    holes.push_back(line.substr(0, at));
    if (Match(line.substr(at + piece.size()), pieces, next + 1, holes)) return true;
    holes.pop_back();
  }
  return false;
}

std::optional<std::vector<std::string_view>> Holes(std::string_view line,
                                                   std::string_view pattern) {
  const std::vector<std::string_view> pieces = Pieces(pattern);
  if (!line.starts_with(pieces.front())) return std::nullopt;
  line.remove_prefix(pieces.front().size());
  std::vector<std::string_view> holes;
  if (pieces.size() == 1) {
    if (!line.empty()) return std::nullopt;
    return holes;
  }
  if (!Match(line, pieces, 1, holes)) return std::nullopt;
  return holes;
}

std::string Russian(std::string_view text);

// The Russian pattern with its holes "{1}".."{9}" filled.
std::string Fill(std::string_view russian, const std::vector<std::string_view>& holes) {
  std::string out;
  for (std::size_t i = 0; i < russian.size(); ++i) {
    if (russian[i] == '{' && i + 2 < russian.size() && russian[i + 2] == '}' &&
        russian[i + 1] >= '1' && russian[i + 1] <= '9') {
      const std::size_t k = static_cast<std::size_t>(russian[i + 1] - '1');
      // A hole's text is itself worded in Russian where it is known (a system
      // error, "the default output"); a path, a number or a name stays.
      if (k < holes.size()) out += Russian(holes[k]);
      i += 2;
    } else {
      out += russian[i];
    }
  }
  return out;
}

std::string Russian(std::string_view text) {
  for (const TerminalPhrase& phrase : kRussianPhrases)
    if (text == phrase.english) return phrase.russian;
  for (const TerminalPattern& pattern : kRussianPatterns)
    if (const auto holes = Holes(text, pattern.english)) return Fill(pattern.russian, *holes);
  return std::string(text);
}

}  // namespace

void SetTerminalLanguage(TerminalLanguage language) {
  g_language.store(language);
}

TerminalLanguage CurrentTerminalLanguage() {
  return g_language.load();
}

std::string TerminalLine(std::string_view line, TerminalLanguage language) {
  return language == TerminalLanguage::kRussian ? Russian(line) : std::string(line);
}

void SayOnTerminal(std::string_view line) {
  const std::string said = TerminalLine(line, CurrentTerminalLanguage());
  std::fprintf(stderr, "lumiglow: %s\n", said.c_str());
}

}  // namespace lumiglow
