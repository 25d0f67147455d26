#include "app/core/input_message.h"

#include <array>
#include <cstdio>

#include "texts/cp1251.h"
#include "settings/file_names.h"
#include "settings/languages.h"

namespace lumiglow {
namespace {

enum Text { kDefault, kMonitor, kSource, kFile, kFileOffline, kDemo, kDemoOffline, kNoServer };

constexpr std::array<std::pair<const char*, const char*>, 8> kTexts = {{
    {"ac60", "слушаю вход по умолчанию"},
    {"ac61", "слушаю то, что играет"},
    {"ac62", "слушаю источник"},
    {"ac63", "играю файл"},
    {"ac64", "обсчитываю файл"},
    {"ac65", "играю встроенную демонстрацию"},
    {"ac66", "обсчитываю встроенную демонстрацию"},
    {"ac67", "звуковой сервер не ответил"},
}};

}  // namespace

std::vector<LanguageKey> InputMessageKeys() {
  std::vector<LanguageKey> keys;
  for (const auto& [key, utf8] : kTexts) keys.push_back({key, Cp1251FromUtf8(utf8)});
  return keys;
}

std::vector<std::string> ReadInputMessageTexts(const std::string& language_file) {
  return ReadLanguageTexts(language_file, InputMessageKeys());
}

std::string InputMessageLine(const OpenedInput& input, const std::vector<std::string>& texts) {
  auto text = [&texts](Text which) { return Utf8FromCp1251(texts.at(which)); };
  const std::string& name = input.choice.name;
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
  std::string line = text(input.offline ? kDemoOffline : kDemo);
  if (input.no_sound_server) line += " (" + text(kNoServer) + ")";
  return line;
}

void SayInput(const OpenedInput& input, const std::string& language) {
  const std::string line =
      InputMessageLine(input, ReadInputMessageTexts(FileSystemName(language + ".lng")));
  std::fprintf(stderr, "lumiglow: %s\n", line.c_str());
}

}  // namespace lumiglow
