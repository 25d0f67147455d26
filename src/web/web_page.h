// The page, script and style sheet of the web remote, stored in the program.
#pragma once

#include <string_view>

namespace lumiglow {

struct WebPageFile {
  std::string_view path;
  const char* type;
  std::string_view body;
};

// The file served under `path`; null for any other.
const WebPageFile* FindWebPageFile(std::string_view path);

}  // namespace lumiglow
