/*
 * Splits an effect file's bytes into lines and reads those lines in two ways: the effect names
 * listed under a language line, and one effect's step lines with its last speed value. The byte
 * overloads split the bytes and pass the lines on to the line-vector overloads. Only
 * SplitEffectLines returns views into the caller's bytes; the other functions copy the lines they
 * keep.
 */
#include "effects/effect_file.h"

#include "settings/parse_number.h"

namespace lumiglow {

std::vector<std::string_view> SplitEffectLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n' && c != '\0') {
      ++i;
      continue;
    }
    // Every terminator closes a line, empty lines included: "a\n\nb" gives "a", "", "b".
    lines.push_back(bytes.substr(start, i - start));
    ++i;
    // CR LF counts as one ending, so "a\r\nb" gives two lines with no empty one between them.
    if (c == '\r' && i < bytes.size() && bytes[i] == '\n') ++i;
    start = i;
  }
  // After a trailing terminator, start equals the size, so "a\n" gives only "a".
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

std::vector<std::string> ListEffectNames(std::string_view bytes, std::string_view language) {
  return ListEffectNames(SplitEffectLines(bytes), language);
}

std::vector<std::string> ListEffectNames(const std::vector<std::string_view>& lines,
                                         std::string_view language) {
  std::vector<std::string> names;
  // After the ++i, the loop's own ++i moves past the name line, so a name equal to the language is
  // never treated as a language line.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != language) continue;
    ++i;  // the name line is taken whatever it holds
    names.emplace_back(lines[i]);
  }
  return names;
}

bool IsSpeedLine(std::string_view line) {
  return line.starts_with("speed=");
}

bool IsDelayLine(std::string_view line) {
  return line.starts_with("delay=");
}

bool IsEffectStep(std::string_view line) {
  return line.starts_with('0') || line.starts_with('1') || IsDelayLine(line);
}

EffectReading ReadEffect(std::string_view bytes, std::string_view name) {
  return ReadEffect(SplitEffectLines(bytes), name);
}

EffectReading ReadEffect(const std::vector<std::string_view>& lines, std::string_view name) {
  EffectReading reading;
  bool in_effect = false;
  bool stored = false;
  for (std::string_view line : lines) {
    if (line == name) {
      in_effect = true;
      stored = false;
    }
    if (!in_effect) continue;
    // A later speed line inside the effect overwrites the value an earlier one set.
    if (IsSpeedLine(line)) reading.speed = ParseNumber(line.substr(6));
    if (IsEffectStep(line)) {
      reading.steps.emplace_back(line);
      stored = true;
    } else if (stored) {
      in_effect = false;
    }
  }
  return reading;
}

}  // namespace lumiglow
