/*
 * Serves the web remote's three files from memory. FindWebPageFile matches the request path
 * exactly against a fixed table, where "/" and "/index.html" give the same page, and returns a
 * pointer into a static table that lives as long as the program.
 */
#include "web/web_page.h"

#include <array>

namespace lumiglow {
namespace embedded {
extern const std::string_view kWebIndex;
extern const std::string_view kWebScript;
extern const std::string_view kWebStyle;
}  // namespace embedded

const WebPageFile* FindWebPageFile(std::string_view path) {
  static const std::array<WebPageFile, 4> kFiles{{
      {"/", "text/html; charset=utf-8", embedded::kWebIndex},
      {"/index.html", "text/html; charset=utf-8", embedded::kWebIndex},
      {"/remote.js", "text/javascript; charset=utf-8", embedded::kWebScript},
      {"/remote.css", "text/css; charset=utf-8", embedded::kWebStyle},
  }};
  for (const WebPageFile& file : kFiles)
    if (file.path == path) return &file;
  return nullptr;
}

}  // namespace lumiglow
