// The trace's numbers as text, without printf: a row has 40 of them, and in a
// long offline render printf's "%.9g" took more time than the engine cycle.
// std::to_chars writes exactly what printf would in the C locale.
#pragma once

#include <charconv>
#include <cstdint>

namespace lumiglow {

// At least 32 chars must be free at `out`; returns one past the last written.
inline char* AppendInteger(char* out, int64_t value) {
  return std::to_chars(out, out + 32, value).ptr;
}

// As printf's "%.9g": nine significant digits, enough to give back any float.
inline char* AppendNineDigits(char* out, double value) {
  return std::to_chars(out, out + 32, value, std::chars_format::general, 9).ptr;
}

}  // namespace lumiglow
