/*
 * Builds the one-line start message that names the input, from keyed language texts with a
 * built-in table for missing keys, and prints it in the chosen language.
 */
#include "app/core/input_message.h"

#include <cstdio>

#include "settings/file_names.h"
#include "settings/languages.h"
#include "texts/terminal_lines.h"

namespace lumiglow {

// The entries stand in the same order as InputText.
const std::array<KeyedText, kInputTextCount> kInputTextTable = {{
    {"ac60", "слушаю вход по умолчанию"},
    {"ac61", "слушаю то, что играет"},
    {"ac62", "слушаю источник"},
    {"ac63", "играю файл"},
    {"ac64", "обсчитываю файл"},
    {"ac65", "играю встроенную демонстрацию"},
    {"ac66", "обсчитываю встроенную демонстрацию"},
    {"ac67", "пока не ответит звуковой сервер"},
}};

InputMessageTexts ReadInputMessageTexts(const std::string& language_file) {
  return ReadKeyedTexts<InputMessageTexts>(language_file);
}

std::string InputMessageLine(const OpenedInput& input, const InputMessageTexts& texts) {
  using enum InputText;
  auto text = [&texts](InputText which) { return texts.Utf8(which); };
  const std::string& name = input.choice.name;
  // A missing server overrides the choice: the demo stands in, so the line names the demo and the
  // reason, whatever was chosen.
  if (input.no_sound_server) return text(kDemo) + " (" + text(kNoServer) + ")";
  switch (input.choice.kind) {
    case InputChoice::Kind::kDefaultSource:
      return text(kDefault);
    case InputChoice::Kind::kMonitor:
      return text(kMonitor);
    case InputChoice::Kind::kPulseSource:
      return text(kSource) + " " + name;
    case InputChoice::Kind::kFile:
      return text(input.offline ? kFileOffline : kFile) + " " + name;
    case InputChoice::Kind::kDemo:
      break;
  }
  // Only the demo reaches here, worded as rendered offline or played in real time.
  return text(input.offline ? kDemoOffline : kDemo);
}

void SayInput(const OpenedInput& input, const std::string& language) {
  const std::string line =
      InputMessageLine(input, ReadInputMessageTexts(FileSystemName(language + ".lng")));
  SayOnTerminal(line);
}

}  // namespace lumiglow
