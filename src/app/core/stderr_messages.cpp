/*
 * Turns a message's title and text from CP1251 into one UTF-8 line and hands it to SayOnTerminal,
 * ignoring the icon; the title is always followed by a blank, even when the text is empty.
 */
#include "app/core/stderr_messages.h"

#include <cstdio>

#include "texts/cp1251.h"
#include "texts/terminal_lines.h"

namespace lumiglow {

std::string StderrMessages::LineFor(const std::string& title, const std::string& text) {
  std::string line = Utf8FromCp1251(title) + " ";
  const std::string body = Utf8FromCp1251(text);
  for (std::size_t i = 0; i < body.size(); ++i) {
    // A CR LF pair becomes a single blank, so "a\r\nb" gives "a b", while a lone CR or LF also
    // gives one blank.
    if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') {
      line += ' ';
      ++i;
    } else if (body[i] == '\r' || body[i] == '\n') {
      line += ' ';
    } else {
      line += body[i];
    }
  }
  return line;
}

void StderrMessages::ShowMessage(MessageIcon, const std::string& title, const std::string& text) {
  SayOnTerminal(LineFor(title, text));
}

}  // namespace lumiglow
